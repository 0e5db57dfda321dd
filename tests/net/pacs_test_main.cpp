// Runs the real-PACS tests, inside a private network namespace when the test runs as root.

#include "pacs_servers.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    nettest::enterPrivateNetwork(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
