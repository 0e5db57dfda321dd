// VELDOR, a DICOM viewer.

#include "app/startup.h"

int main(int argc, char** argv) { return vel::runVeldor(argc, argv); }
