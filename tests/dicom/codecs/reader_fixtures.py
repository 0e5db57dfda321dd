#!/usr/bin/python3
"""Writes small files the sample data lack into OUT, built with pydicom:
  icon_ct.dcm       CT_small.dcm with an 8 x 8 RGB Icon Image Sequence before its Pixel Data
  ybr422_odd.dcm    a 5 x 2 YBR_FULL_422 image (an odd number of columns)
  bits1_frames.dcm  three 1-bit frames of 3 x 3 pixels, packed without padding between frames

usage: reader_fixtures.py OUT CT_small.dcm"""
import os
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.pixel_data_handlers.numpy_handler import pack_bits
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid


def new_file(rows, columns):
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
    ds.SeriesInstanceUID = generate_uid()
    ds.Rows, ds.Columns = rows, columns
    ds.PixelRepresentation = 0
    ds.is_little_endian, ds.is_implicit_VR = True, False
    return ds


def icon_ct(out, ct_small):
    ds = pydicom.dcmread(ct_small)
    icon = Dataset()
    icon.SamplesPerPixel, icon.PhotometricInterpretation = 3, "RGB"
    icon.Rows, icon.Columns = 8, 8
    icon.BitsAllocated, icon.BitsStored, icon.HighBit = 8, 8, 7
    icon.PixelRepresentation, icon.PlanarConfiguration = 0, 0
    icon.PixelData = bytes(range(192))
    ds.IconImageSequence = Sequence([icon])
    ds.save_as(os.path.join(out, "icon_ct.dcm"))


def ybr422_odd(out):
    ds = new_file(2, 5)
    ds.SamplesPerPixel, ds.PhotometricInterpretation, ds.PlanarConfiguration = 3, "YBR_FULL_422", 0
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 8, 8, 7
    # five pairs Y1 Y2 Cb Cr for the ten pixels
    ds.PixelData = bytes([16, 235, 90, 240, 81, 145, 54, 34, 41, 210, 240, 110,
                          128, 128, 128, 128, 170, 106, 202, 222])
    ds.save_as(os.path.join(out, "ybr422_odd.dcm"), write_like_original=False)


def bits1_frames(out):
    ds = new_file(3, 3)
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 1, 1, 0
    ds.NumberOfFrames = 3
    frames = np.array([[[1, 0, 0], [0, 1, 0], [0, 0, 1]],
                       [[1, 1, 1], [0, 0, 0], [1, 0, 1]],
                       [[0, 1, 1], [1, 1, 0], [0, 0, 0]]], np.uint8)
    ds.PixelData = pack_bits(frames)
    ds.save_as(os.path.join(out, "bits1_frames.dcm"), write_like_original=False)


def main():
    out, ct_small = sys.argv[1], sys.argv[2]
    icon_ct(out, ct_small)
    ybr422_odd(out)
    bits1_frames(out)


if __name__ == "__main__":
    main()
