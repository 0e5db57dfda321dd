// libFuzzer target: parseDicom on arbitrary bytes must neither crash, overread nor over-allocate.

#include "dicom/dicom_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vel::DicomImage image;
    vel::parseDicom(data, size, image);
    return 0;
}
