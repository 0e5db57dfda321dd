#pragma once
// The editing volume: the stored 16-bit values of one series at full resolution, converted to
// Hounsfield units on each access. The application owns one and passes it by reference.
//
// The values are read in place from the series' own pixel buffers wherever those hold them as they
// are (16-bit little-endian samples, read as signed, on a little-endian machine), so the volume is
// no second copy of the series. Such a volume borrows: before the series' pixels go it must be
// released (`releaseVoxels`) or take a copy of its values (`ownVoxels`).

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

// The fields, apart so that a copy can take them in one step and then point into its own values.
struct VolumeFields {
    int32_t sizeX = 0; // columns
    int32_t sizeY = 0; // rows
    int32_t sizeZ = 0; // slices
    // Slice z's sizeX * sizeY stored values, (x, y) at x + sizeX * y: a series' pixel buffer or a
    // part of `ownedVoxels`.
    std::vector<const int16_t*> voxels;
    std::vector<int16_t> ownedVoxels; // the values where they are not read in place
    float rescaleSlope = 1.0f;
    float rescaleIntercept = 0.0f;
    float spacingX = 1.0f; // mm
    float spacingY = 1.0f;
    float spacingZ = 1.0f;
    bool flipY = false; // first image's column cosine y is negative
    bool flipZ = false; // first image's slice normal has a negative z
    std::string seriesUid;
    uint64_t buildId = 0; // new with every build, so views cached from an earlier build are not reused
    std::vector<int32_t> sliceOfImage; // volume slice of each series image, -1 where none
};

struct Volume : VolumeFields {
    // Moving keeps the slice pointers valid. A copy of an owning volume reads its own copy of the
    // values; a copy of a borrowing one reads the same series.
    Volume() = default;
    Volume(Volume&&) = default;
    Volume& operator=(Volume&&) = default;
    Volume(const Volume& other) : VolumeFields(other) { pointIntoOwnedVoxels(other); }
    Volume& operator=(const Volume& other) {
        if (this != &other) {
            VolumeFields::operator=(other);
            pointIntoOwnedVoxels(other);
        }
        return *this;
    }

    size_t voxelCount() const { return size_t(sizeX) * size_t(sizeY) * size_t(sizeZ); }
    size_t planeCount() const { return size_t(sizeX) * size_t(sizeY); }
    bool hasVoxels() const { return sizeZ > 0 && voxels.size() == size_t(sizeZ) && planeCount() > 0; }
    // True while the values are read from a series' pixel buffers.
    bool borrowsPixels() const { return hasVoxels() && ownedVoxels.size() != voxelCount(); }
    // The stored value at index x + sizeX * (y + sizeY * z); the volume must hold voxels.
    int16_t valueAt(size_t index) const {
        const size_t plane = planeCount();
        return voxels[index / plane][index % plane];
    }

  private:
    void pointIntoOwnedVoxels(const Volume& other) {
        const int16_t* from = other.ownedVoxels.data();
        for (const int16_t*& slice : voxels)
            if (from && slice >= from && slice < from + other.ownedVoxels.size())
                slice = ownedVoxels.data() + (slice - from);
    }
};

// Drops the values (and any copy of them); sizes, spacing, flips and series stay, so a mask stays
// bound.
void releaseVoxels(Volume& volume);
// A borrowing volume copies its values, so it no longer needs the series' pixels.
void ownVoxels(Volume& volume);
// The volume owns these values from now on: voxelCount() of them, (x, y, z) at x + sizeX * (y + sizeY * z).
void setOwnedVoxels(Volume& volume, std::vector<int16_t> values);

// The crosshair and window of the MPR view; building a volume resets them.
struct MprView {
    int32_t cursor[3] = {0, 0, 0};
    float windowCenter = 0.0f;
    float windowWidth = 0.0f;
};

// The stored value at (x, y, z), each coordinate clamped into the volume; 0 without voxels.
int16_t voxelAt(const Volume& volume, int32_t x, int32_t y, int32_t z);
// voxelAt converted with the volume's rescale.
float huAt(const Volume& volume, int32_t x, int32_t y, int32_t z);
// The volume slice of a series image; -1 for an index outside the table.
int32_t sliceOfImage(const Volume& volume, int64_t imageIndex);

} // namespace vel
