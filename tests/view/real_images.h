#pragma once
// Real DICOM images of the fetched test data, read with the program's own reader.

#include "dicom/dicom_reader.h"
#include "test_data.h"

#include <gtest/gtest.h>

namespace testing_support {

inline vel::DicomImage realImage(const char* relative) {
    vel::DicomImage img;
    EXPECT_TRUE(vel::readDicomFile(testData() / relative, img)) << relative;
    return img;
}

} // namespace testing_support
