// The three ways of inverting the printer table for every node of Lab space.
#include <cmath>
#include <vector>

#include "characterisation/polyline2d.h"
#include "lab_rgb_transforms.h"
#include "separation/inverse_table.h"
#include "tables/grid_inversion.h"

namespace gamutforge {

namespace {

// Mapping table nodes per axis over the working RGB cube.
constexpr int32_t kMappingNodes = 26;

ColourTriple tableAt(const Grid3D& table, const double device[3]) {
    ColourTriple lab;
    table.interpolate(device, lab.data());
    return lab;
}

// The targets of one lightness plane of the output tables, (a*, b*) nodes
// with a* varying fastest, with their RGB values and the colours they give
// back from RGB (the targets clipped to the RGB gamut), as lcms2 pixels.
struct PlaneColours {
    std::vector<double> targets;
    std::vector<double> rgb;
    std::vector<double> clipped;

    void fill(const Grid3D& table, int32_t x, const LabRgbTransforms& transforms) {
        const int32_t n = table.ny();
        const std::size_t size = static_cast<std::size_t>(n) * n * 3;
        targets.resize(size);
        rgb.resize(size);
        clipped.resize(size);
        std::size_t p = 0;
        for (int32_t z = 0; z < n; ++z) {
            for (int32_t y = 0; y < n; ++y, p += 3) {
                targets[p] = table.nodeCoordinate(x, 0);
                targets[p + 1] = table.nodeCoordinate(y, 1) - 128.0;
                targets[p + 2] = table.nodeCoordinate(z, 2) - 128.0;
            }
        }
        const auto pixels = static_cast<uint32_t>(size / 3);
        transforms.labToRgb(targets.data(), rgb.data(), pixels);
        transforms.rgbToLab(rgb.data(), clipped.data(), pixels);
    }
};

}  // namespace

int32_t InverseTable::invertNearest() {
    gamut_->buildMappingTables(lightWeight_, midWeight_, shadowWeight_);
    nodeIndex_.build(labTable_, 1);
    for (int32_t x = 0; x < gridSize_; ++x) {
        reportProgress(static_cast<int32_t>(rawTable_.nodeCoordinate(x, 0)));
        for (int32_t z = 0; z < gridSize_; ++z) {
            for (int32_t y = 0; y < gridSize_; ++y) {
                const ColourTriple lab = nodeLab(x, y, z);
                double nearest[3];
                double refined[3];
                nodeIndex_.find(lab.data(), nearest);
                invert(labTable_, nearest, lab.data(), refined);
                const ColourTriple atNearest = tableAt(labTable_, nearest);
                const ColourTriple atRefined = tableAt(labTable_, refined);
                const bool better =
                    distance3(lab[0], lab[1], lab[2], atRefined[0], atRefined[1], atRefined[2]) <
                    distance3(lab[0], lab[1], lab[2], atNearest[0], atNearest[1], atNearest[2]);
                const double* device = better ? refined : nearest;
                for (int32_t c = 0; c < 3; ++c) {
                    rawTable_.set(x, y, z, c, device[c]);
                }
                outsideTable_.set(x, y, z, 0, gamut_->outsideDistanceAt(lab));
            }
        }
    }
    return kSuccess;
}

int32_t InverseTable::invertClipped() {
    gamut_->buildMappingTables(lightWeight_, midWeight_, shadowWeight_);
    LabRgbTransforms srgb;
    if (!srgb.openSrgb()) {
        return kWorkingSpaceFailed;
    }
    nodeIndex_.build(labTable_, 1);
    PlaneColours plane;
    for (int32_t x = 0; x < gridSize_; ++x) {
        reportProgress(static_cast<int32_t>(rawTable_.nodeCoordinate(x, 0)));
        plane.fill(rawTable_, x, srgb);
        const std::vector<double>& clipped = plane.clipped;
        std::size_t p = 0;
        for (int32_t z = 0; z < gridSize_; ++z) {
            for (int32_t y = 0; y < gridSize_; ++y, p += 3) {
                const ColourTriple lab = {clipped[p], clipped[p + 1], clipped[p + 2]};
                const double weights[3] = {gamut_->lightnessWeightAt(lab), 1.0, 1.0};
                double nearest[3];
                double refined[3];
                nodeIndex_.findWeighted(lab.data(), weights, nearest);
                invert(labTable_, nearest, lab.data(), refined);
                const ColourTriple atNearest = tableAt(labTable_, nearest);
                const ColourTriple atRefined = tableAt(labTable_, refined);
                const bool better =
                    weightedDistance3(lab[0], lab[1], lab[2], atRefined[0], atRefined[1],
                                      atRefined[2], weights[0], weights[1], weights[2]) <
                    weightedDistance3(lab[0], lab[1], lab[2], atNearest[0], atNearest[1],
                                      atNearest[2], weights[0], weights[1], weights[2]);
                const double* device = better ? refined : nearest;
                for (int32_t c = 0; c < 3; ++c) {
                    rawTable_.set(x, y, z, c, device[c]);
                }
                outsideTable_.set(x, y, z, 0, gamut_->outsideDistanceAt(lab));
            }
        }
    }
    return kSuccess;
}

bool InverseTable::buildMappingRgbTable(const LabRgbTransforms& working, const GamutModel& hueGamut,
                                        const GamutModel& plainGamut, Grid3D& mapping) {
    const int32_t n = kMappingNodes;
    if (!mapping.resize(n, n, n, 3, 1.0, 1.0, 1.0)) {
        return false;
    }
    std::vector<double> rgb(static_cast<std::size_t>(n) * n * 3);
    std::vector<double> labs(rgb.size());
    for (int32_t i = 0; i < n; ++i) {
        reportProgress(4 * i);
        std::size_t p = 0;
        for (int32_t k = 0; k < n; ++k) {
            for (int32_t j = 0; j < n; ++j, p += 3) {
                rgb[p] = i / 25.0;
                rgb[p + 1] = j / 25.0;
                rgb[p + 2] = k / 25.0;
            }
        }
        working.rgbToLab(rgb.data(), labs.data(), static_cast<uint32_t>(n * n));
        p = 0;
        for (int32_t k = 0; k < n; ++k) {
            for (int32_t j = 0; j < n; ++j, p += 3) {
                const ColourTriple lab = {labs[p], labs[p + 1], labs[p + 2]};
                const double w = gamut_->lightnessWeightAt(lab);
                const double point[3] = {lab[0], lab[1] + 128.0, lab[2] + 128.0};
                ColourTriple corrected;
                hueCorrection_.interpolate(point, corrected.data());
                ColourTriple device = hueGamut.weightedNearestSurfaceDevice(corrected, w);
                const double m = hueWeight_.evaluate(hueAngle(lab[1], lab[2]));
                if (m >= 0.000001) {
                    const ColourTriple plain = plainGamut.nearestSurfaceDevice(lab, w);
                    for (int32_t c = 0; c < 3; ++c) {
                        device[c] = (1.0 - m) * device[c] + m * plain[c];
                    }
                }
                for (int32_t c = 0; c < 3; ++c) {
                    mapping.set(i, j, k, c, device[c]);
                }
            }
        }
    }
    mapping.smooth(1, 1, 1);
    return true;
}

int32_t InverseTable::invertMapped() {
    // The printer table with every colour moved onto its CIECAM02 hue line.
    Grid3D hueTable;
    if (!hueTable.resize(labTable_.nx(), labTable_.ny(), labTable_.nz(), 3, labTable_.rangeX(),
                         labTable_.rangeY(), labTable_.rangeZ())) {
        return kGamutFailed;
    }
    for (int32_t z = 0; z < labTable_.nz(); ++z) {
        for (int32_t y = 0; y < labTable_.ny(); ++y) {
            for (int32_t x = 0; x < labTable_.nx(); ++x) {
                const double point[3] = {labTable_.get(x, y, z, 0),
                                         labTable_.get(x, y, z, 1) + 128.0,
                                         labTable_.get(x, y, z, 2) + 128.0};
                double corrected[3];
                hueCorrection_.interpolate(point, corrected);
                for (int32_t c = 0; c < 3; ++c) {
                    hueTable.set(x, y, z, c, corrected[c]);
                }
            }
        }
    }
    GamutModel hueGamut(false);
    GamutModel plainGamut(false);
    if (hueGamut.buildFromRgbTable(hueTable, smoothing_, interpolation_) < 0 ||
        plainGamut.buildFromRgbTable(labTable_, smoothing_, interpolation_) < 0) {
        return kGamutFailed;
    }
    hueGamut.smoothSurface(1, 1);
    plainGamut.smoothSurface(1, 0);
    gamut_->buildMappingTables(lightWeight_, midWeight_, shadowWeight_);

    LabRgbTransforms working;
    if (!working.openWorkingSpace()) {
        return kWorkingSpaceFailed;
    }
    Grid3D mapping;
    if (!buildMappingRgbTable(working, hueGamut, plainGamut, mapping)) {
        return kAllocationFailed;
    }

    nodeIndex_.build(labTable_, 2);
    Polyline2D outline;
    PlaneColours plane;
    for (int32_t x = 0; x < gridSize_; ++x) {
        const double lightness = rawTable_.nodeCoordinate(x, 0);
        reportProgress(static_cast<int32_t>(lightness));
        gamut_->sliceAt(lightness, outline);
        plane.fill(rawTable_, x, working);
        const std::vector<double>& targets = plane.targets;
        const std::vector<double>& rgb = plane.rgb;
        const std::vector<double>& clipped = plane.clipped;
        std::size_t p = 0;
        for (int32_t z = 0; z < gridSize_; ++z) {
            for (int32_t y = 0; y < gridSize_; ++y, p += 3) {
                const ColourTriple lab = {targets[p], targets[p + 1], targets[p + 2]};
                const double outside =
                    outline.contains(lab[1], lab[2]) ? 0.0 : gamut_->outsideDistanceAt(lab);
                outsideTable_.set(x, y, z, 0, outside);
                double nearest[3];
                double exact[3];
                nodeIndex_.find(&clipped[p], nearest);
                invert(labTable_, nearest, &clipped[p], exact);
                double mapped[3];
                mapping.interpolate(&rgb[p], mapped);
                // Colours a tenth of the outside range or more beyond the
                // outline take the mapped value; nearer ones blend into it.
                const double blend = 10.0 * outside;
                for (int32_t c = 0; c < 3; ++c) {
                    rawTable_.set(
                        x, y, z, c,
                        blend > 1.0 ? mapped[c] : (1.0 - blend) * exact[c] + blend * mapped[c]);
                }
            }
        }
    }
    setNeutralColumn();
    return kSuccess;
}

}  // namespace gamutforge
