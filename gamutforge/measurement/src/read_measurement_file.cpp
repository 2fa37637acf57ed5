// readMeasurementFile: a CGATS measurement file into a MeasurementSet.
#include "measurement/read_measurement_file.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "base/input_file.h"
#include "base/line_store.h"
#include "keyword_value.h"
#include "parse_data_line.h"
#include "parse_field_line.h"

namespace gamutforge {

namespace {

// The line store addresses its text with 32-bit offsets.
static_assert(kChartLimit < static_cast<std::size_t>(std::numeric_limits<int32_t>::max()));

// A sample holds a few hundred bytes whatever its line, so a file of many
// tiny data lines would otherwise need hundreds of times its own size. Real
// charts need well under a tenth of this; a file whose samples would need
// more is not a chart the models can use and is reported like any other
// unreadable file.
constexpr std::size_t kSampleBytesPerFileByte = 32;

// What one sample of this table holds: the sample, its cells and spectrum.
std::size_t sampleBytes(const FieldTable& format) {
    std::size_t bytes = sizeof(MeasurementSample) + static_cast<std::size_t>(format.fieldCount()) *
                                                        (sizeof(double) + sizeof(uint32_t));
    if (format.kind == MeasurementKind::Spectral) {
        bytes += MeasurementSample::kSpectrumSize * sizeof(double);
    }
    return bytes;
}

void parseText(const char* text, std::size_t length, MeasurementSet& set) {
    const LineStore lines(text, length, SplitMode::Lines);
    if (lines.count() == 0) {
        return;
    }
    const int32_t formatBegin = lines.findKeyword("BEGIN_DATA_FORMAT");
    const int32_t formatEnd = lines.findKeyword("END_DATA_FORMAT");
    if (formatBegin < 0 || formatEnd < 0 || formatEnd - formatBegin < 2) {
        return;
    }
    auto format = std::make_shared<const FieldTable>(parseFieldLine(lines.item(formatBegin + 1)));
    if (format->fieldCount() == 0) {
        return;
    }
    set.format = format;
    const int32_t rowLength = keywordValue(lines, "LGOROWLENGTH", 0);
    if (rowLength > 0) {
        set.rowLength = rowLength;
    }
    const int32_t declared = keywordValue(lines, "NUMBER_OF_SETS", 0);
    if (declared <= 0) {
        return;
    }
    set.declaredCount = declared;
    const int32_t dataBegin = lines.findKeyword("BEGIN_DATA");
    const int32_t dataEnd = lines.findKeyword("END_DATA");
    if (dataBegin < 0 || dataEnd < 0 || int64_t{dataEnd} - dataBegin < declared) {
        return;
    }

    // Samples are made only for data lines that fill them, never ahead from
    // the declared count: a short data block leaves no unmeasured samples
    // behind, and memory follows what the file really holds.
    MeasurementSample blank;
    blank.format = format;
    if (format->kind == MeasurementKind::Spectral) {
        blank.spectrum.assign(MeasurementSample::kSpectrumSize, 0.0);
    }
    const std::size_t maxSamples = kSampleBytesPerFileByte * length / sampleBytes(*format);
    for (int32_t i = dataBegin + 1; i < dataEnd && set.sampleCount() < declared; ++i) {
        if (set.samples.size() == set.samples.capacity()) {
            if (set.samples.size() >= maxSamples) {
                return;
            }
            // Grown by hand so that the last step stops at the limit.
            set.samples.reserve(
                std::min(maxSamples, std::max<std::size_t>(8, 2 * set.samples.size())));
        }
        set.samples.push_back(blank);
        if (!parseDataLine(set.samples.back(), lines.item(i))) {
            set.samples.pop_back();
        }
    }

    const int32_t inkLimit = keywordValue(lines, "INKLIMITVALUE", 0);
    set.inkLimitValue = inkLimit > 100 ? inkLimit / 100.0 : 0.0;
    readSpanTable(lines, set.spans);
    set.spectral = format->kind == MeasurementKind::Spectral;
    set.loaded = true;
}

}  // namespace

std::unique_ptr<MeasurementSet> readMeasurementText(const char* text, std::size_t length) {
    std::unique_ptr<MeasurementSet> set;
    try {
        set = std::make_unique<MeasurementSet>();
        parseText(text, length, *set);
    } catch (const std::bad_alloc&) {
        if (set) {
            // Whatever was read so far stays, but the set is not loaded.
            set->loaded = false;
        }
    }
    return set;
}

std::unique_ptr<MeasurementSet> readMeasurementFile(const char* path) {
    if (path == nullptr) {
        return nullptr;
    }
    const files::ReadResult read = files::readRegularFile(path, kChartLimit);
    if (!read || read.bytes.size() < 2) {
        return nullptr;
    }
    return readMeasurementText(read.bytes.data(), read.bytes.size());
}

}  // namespace gamutforge
