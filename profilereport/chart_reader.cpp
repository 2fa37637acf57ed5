// Reading a CGATS measurement file with lcms2's IT8 reader into a Chart.
#include "chart_reader.h"

#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <memory>

#include "chart_text.h"
#include "input_file.h"
#include "lcms_session.h"
#include "spectral_xyz.h"
#include "text_utf8.h"

namespace profilereport {

namespace {

struct It8Freer {
    void operator()(void* handle) const { cmsIT8Free(static_cast<cmsHANDLE>(handle)); }
};
using It8Handle = std::unique_ptr<void, It8Freer>;

// A column name as gamutforge compares it: without '_', lower-cased.
std::string columnKey(const char* name) {
    std::string key;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p != '_') {
            key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
        }
    }
    return key;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The wavelength of a spectral column ("SPECTRAL_NM380", "nm380"), or 0.
int spectralWavelength(const std::string& key) {
    if (!startsWith(key, "spectral") && !startsWith(key, "nm")) {
        return 0;
    }
    if (key.size() < 3 || !std::all_of(key.end() - 3, key.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return 0;
    }
    return std::stoi(key.substr(key.size() - 3));
}

// Column indices by meaning; -1 where the chart has none. A later column with
// the same key wins, as in gamutforge.
struct Columns {
    int id = -1;
    int name = -1;
    std::array<int, 4> cmyk{-1, -1, -1, -1};
    std::array<int, 3> rgb{-1, -1, -1};
    std::array<int, 3> xyz{-1, -1, -1};
    std::vector<int> spectral;
    std::vector<double> wavelengths;
    int otherDevice = 0;  // XCLR columns
};

Columns findColumns(char** names, int count) {
    static constexpr const char* kCmyk[] = {"cmykc", "cmykm", "cmyky", "cmykk"};
    static constexpr const char* kRgb[] = {"rgbr", "rgbg", "rgbb"};
    static constexpr const char* kXyz[] = {"xyzx", "xyzy", "xyzz"};
    Columns c;
    for (int i = 0; i < count; ++i) {
        const std::string key = columnKey(names[i]);
        if (key == "sampleid" || key == "id") {
            c.id = i;
        } else if (key == "samplename" || key == "name") {
            c.name = i;
        } else if (startsWith(key, "xclr")) {
            ++c.otherDevice;
        } else if (const int nm = spectralWavelength(key); nm > 0) {
            c.spectral.push_back(i);
            c.wavelengths.push_back(nm);
        }
        for (int k = 0; k < 4; ++k) {
            if (key == kCmyk[k]) {
                c.cmyk[k] = i;
            }
        }
        for (int k = 0; k < 3; ++k) {
            if (key == kRgb[k]) {
                c.rgb[k] = i;
            }
            if (key == kXyz[k]) {
                c.xyz[k] = i;
            }
        }
    }
    return c;
}

template <std::size_t N>
int presentCount(const std::array<int, N>& columns) {
    return static_cast<int>(
        std::count_if(columns.begin(), columns.end(), [](int i) { return i >= 0; }));
}

std::string property(cmsHANDLE it8, const char* key) {
    const char* value = cmsIT8GetProperty(it8, key);
    return value == nullptr ? std::string() : cleanUtf8(value);
}

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

const char* spaceName(DeviceSpace space) {
    return space == DeviceSpace::Cmyk ? "CMYK" : "RGB";
}

// The most sets lcms2's IT8 reader keeps.
constexpr int kMostSets = 0x7ffe;

}  // namespace

bool readChart(LcmsSession& session, const std::string& path, Chart& chart, std::string& error) {
    chart = Chart{};
    std::string text;
    if (!readInputFile(path, "the measurement file", kChartByteLimit, text, error)) {
        return false;
    }
    return readChartText(session, std::move(text), path, chart, error);
}

bool readChartText(LcmsSession& session, std::string text, const std::string& path, Chart& chart,
                   std::string& error) {
    chart = Chart{};
    if (!prepareChartText(text, error)) {
        error = "the measurement file " + path + " is no CGATS chart: " + error;
        return false;
    }
    session.takeLastError();
    It8Handle it8(cmsIT8LoadFromMem(session.context(), text.data(),
                                    static_cast<cmsUInt32Number>(text.size())));
    if (!it8) {
        const std::string why = session.takeLastError();
        error = "the measurement file " + path + " is no CGATS chart" +
                (why.empty() ? std::string() : ": " + why);
        return false;
    }
    cmsHANDLE h = it8.get();
    char** names = nullptr;
    const int fieldCount = cmsIT8EnumDataFormat(h, &names);
    const Columns columns = findColumns(names, fieldCount);
    const int cmyk = presentCount(columns.cmyk);
    const int rgb = presentCount(columns.rgb);
    if (cmyk == 4 && rgb == 0 && columns.otherDevice == 0) {
        chart.space = DeviceSpace::Cmyk;
    } else if (rgb == 3 && cmyk == 0 && columns.otherDevice == 0) {
        chart.space = DeviceSpace::Rgb;
    } else {
        error = "the measurement file " + path +
                " has no CMYK_C..CMYK_K or RGB_R..RGB_B device columns";
        return false;
    }
    const bool spectral = columns.spectral.size() > 2;
    if (!spectral && presentCount(columns.xyz) != 3) {
        error = "the measurement file " + path + " has neither XYZ nor spectral columns";
        return false;
    }
    chart.spectralBands = spectral ? static_cast<int>(columns.spectral.size()) : 0;
    chart.title = property(h, "DESCRIPTOR");
    for (const char* key : {"FILE_DESCRIPTOR", "ORIGINATOR"}) {
        if (chart.title.empty()) {
            chart.title = property(h, key);
        }
    }
    chart.created = property(h, "CREATED");
    for (const char* keyword : kDescriptiveKeywords) {
        if (std::string text = property(h, keyword); !text.empty()) {
            chart.description.push_back({keyword, std::move(text)});
        }
    }

    // lcms2 checks the data against the count as it reads it into an int, and
    // hands it out as a double: a count beyond what it can hold slipped past
    // that check, and would not fit an int here either.
    const double declaredRows = cmsIT8GetPropertyDbl(h, "NUMBER_OF_SETS");
    if (!(declaredRows >= 1.0 && declaredRows <= kMostSets)) {
        error = "the measurement file " + path + " has a NUMBER_OF_SETS of more sets than " +
                std::to_string(kMostSets) + " or none";
        return false;
    }
    const int rows = static_cast<int>(declaredRows);
    const int channels = deviceChannels(chart.space);
    const double scale = chart.space == DeviceSpace::Cmyk ? 100.0 : 255.0;
    std::vector<double> spectrum(columns.spectral.size());
    struct {
        double value = 0.0;
        int column = -1;
        int row = -1;
    } largest;
    chart.patches.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    for (int row = 0; row < rows; ++row) {
        ChartPatch patch;
        if (columns.id >= 0) {
            const char* id = cmsIT8GetDataRowCol(h, row, columns.id);
            patch.id = cleanUtf8(id == nullptr ? "" : id);
        }
        if (patch.id.empty()) {
            patch.id = std::to_string(row + 1);
        }
        if (columns.name >= 0) {
            const char* name = cmsIT8GetDataRowCol(h, row, columns.name);
            patch.name = cleanUtf8(name == nullptr ? "" : name);
        }
        for (int k = 0; k < channels; ++k) {
            const int column = chart.space == DeviceSpace::Cmyk ? columns.cmyk[k] : columns.rgb[k];
            const double value = cmsIT8GetDataRowColDbl(h, row, column);
            if (!(value >= 0.0 && value <= scale)) {
                error = "the measurement file " + path + " has " + cleanUtf8(names[column]) + " " +
                        numberText(value) + " in patch " + patch.id + ": " +
                        spaceName(chart.space) + " device values must lie within 0 to " +
                        numberText(scale) +
                        (chart.space == DeviceSpace::Cmyk && value > scale && value <= 255.0
                             ? " (percent; this chart may be on a 0 to 255 scale)"
                             : "");
                return false;
            }
            if (value > largest.value) {
                largest = {value, column, row};
            }
            patch.device[k] = value / scale;
        }
        if (spectral) {
            for (std::size_t k = 0; k < columns.spectral.size(); ++k) {
                spectrum[k] = cmsIT8GetDataRowColDbl(h, row, columns.spectral[k]);
            }
            patch.xyz = xyzFromSpectrum(columns.wavelengths, spectrum);
        } else {
            for (int k = 0; k < 3; ++k) {
                patch.xyz[k] = cmsIT8GetDataRowColDbl(h, row, columns.xyz[k]);
            }
        }
        chart.patches.push_back(std::move(patch));
    }
    if (chart.patches.empty()) {
        error = "the measurement file " + path + " holds no patches";
        return false;
    }
    // No device value above 1 while some lie above 0: the chart was written
    // as fractions, and read as percent or 0..255 every patch would be
    // nearly white.
    if (largest.value > 0.0 && largest.value <= 1.0) {
        error = "the measurement file " + path + " has no device value above 1 (the largest is " +
                cleanUtf8(names[largest.column]) + " " + numberText(largest.value) + " in patch " +
                chart.patches[static_cast<std::size_t>(largest.row)].id +
                "): its values look scaled to 0 to 1, but " + spaceName(chart.space) +
                " charts give them as 0 to " + numberText(scale);
        return false;
    }
    return true;
}

}  // namespace profilereport
