#include "hvx_scalebitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "hvx_tables.h"
#include "scx/foundation/memory.h"

namespace hvx {
namespace {

constexpr int32_t kMaxChannels = 4;
// A row shrink sums at most this many source rows for one destination row; later rows of a longer
// span are left out.
constexpr int64_t kMaxRowsSummed = 256;

enum PixelKind : uint32_t {
    kKindPacked = 1,
    kKindColour = 3,
    kKindWithAlpha = 4,
};

int32_t BitsOf(uint32_t format) { return format & 0xFF; }
int32_t DepthOf(uint32_t format) { return (format >> 8) & 0xFF; }
uint32_t KindOf(uint32_t format) { return (format >> 24) & 0xF; }

bool CanRepeat(int32_t bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// 16-bit pixels hold colour fields that the engine does not take apart: they can only be repeated.
bool CanShrink(uint32_t format) {
    const int32_t bits = BitsOf(format);
    switch (KindOf(format)) {
        case kKindPacked: return bits == 1 || bits == 2 || bits == 4 || bits == 8;
        case kKindColour: return bits == 24 || (bits == 32 && DepthOf(format) == 24);
        case kKindWithAlpha: return bits == 32;
        default: return false;
    }
}

// The pixels of a row by index. Below 8 bits a pixel is one value packed from the most significant
// bit of each byte; otherwise every byte of a pixel is a channel, in memory order (the order of a
// big-endian word), alpha first where there is one.
class PixelCodec {
public:
    explicit PixelCodec(int32_t bits) : bits_(bits), channels_(bits < 8 ? 1 : bits / 8) {}

    int32_t Channels() const { return channels_; }
    int64_t RowBytes(int64_t pixels) const { return (pixels * bits_ + 7) / 8; }

    void Read(const uint8_t* row, int64_t index, uint32_t* channels) const {
        if (bits_ < 8) {
            channels[0] = (row[index * bits_ / 8] >> Shift(index)) & Mask();
            return;
        }
        const uint8_t* pixel = row + index * channels_;
        for (int32_t c = 0; c < channels_; ++c) channels[c] = pixel[c];
    }

    void Write(uint8_t* row, int64_t index, const uint32_t* channels) const {
        if (bits_ < 8) {
            uint8_t& byte = row[index * bits_ / 8];
            byte = static_cast<uint8_t>((byte & ~(Mask() << Shift(index))) | ((channels[0] & Mask()) << Shift(index)));
            return;
        }
        uint8_t* pixel = row + index * channels_;
        for (int32_t c = 0; c < channels_; ++c) pixel[c] = static_cast<uint8_t>(channels[c]);
    }

    // `count` pixels from one row into another; the bits around them keep their values.
    void CopyRun(const uint8_t* from, int64_t fromIndex, uint8_t* to, int64_t toIndex, int64_t count) const {
        if (bits_ >= 8) {
            std::memcpy(to + toIndex * channels_, from + fromIndex * channels_, count * channels_);
            return;
        }
        uint32_t pixel[1];
        for (int64_t i = 0; i < count; ++i) {
            Read(from, fromIndex + i, pixel);
            Write(to, toIndex + i, pixel);
        }
    }

private:
    uint32_t Mask() const { return (1u << bits_) - 1; }
    int Shift(int64_t index) const { return 8 - bits_ - static_cast<int>(index * bits_ % 8); }

    int32_t bits_;
    int32_t channels_;
};

// Sums over pixels and their average, cut toward zero. Weighted: channel 0 is alpha and averages
// plainly; every colour sum is one of colour x alpha, divided by the sum of alphas (0 when that is 0).
class PixelSum {
public:
    PixelSum(int32_t channels, bool weighted) : channels_(channels), weighted_(weighted) {}

    void Add(uint64_t* sums, const uint32_t* pixel) const {
        const uint32_t weight = weighted_ ? pixel[0] : 1;
        sums[0] += pixel[0];
        for (int32_t c = 1; c < channels_; ++c) sums[c] += uint64_t{pixel[c]} * weight;
    }

    void Average(const uint64_t* sums, uint64_t count, uint32_t* pixel) const {
        pixel[0] = static_cast<uint32_t>(sums[0] / count);
        const uint64_t divisor = weighted_ ? sums[0] : count;
        for (int32_t c = 1; c < channels_; ++c) pixel[c] = divisor ? static_cast<uint32_t>(sums[c] / divisor) : 0;
    }

private:
    int32_t channels_;
    bool weighted_;
};

// The first of the source elements that destination element j averages when `from` elements
// shrink to `to`: ceil(j x from / to).
int64_t ShrinkStart(int64_t j, int64_t from, int64_t to) { return (j * from + to - 1) / to; }
// The source element that destination element j repeats: floor(j x from / to).
int64_t RepeatSource(int64_t j, int64_t from, int64_t to) { return j * from / to; }

int64_t WidthOf(const PixelRect& r) { return int64_t{r.right} - r.left; }
int64_t HeightOf(const PixelRect& r) { return int64_t{r.bottom} - r.top; }
int64_t WordAligned(int64_t bytes) { return (bytes + 3) & ~int64_t{3}; }

bool Inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

uint8_t* RowOf(const PixelDescriptor& image, int64_t y) {
    return image.pixels + (y - image.bounds.top) * int64_t{image.rowBytes};
}

// One scaling job: the source span, the sizes and the routines chosen for them.
class Scaler {
public:
    Scaler(const PixelDescriptor& source, const PixelRect& sourceRect, const PixelRect& destinationRect)
        : source_(source),
          sourceRect_(sourceRect),
          sw_(WidthOf(sourceRect)),
          sh_(HeightOf(sourceRect)),
          dw_(WidthOf(destinationRect)),
          dh_(HeightOf(destinationRect)),
          codec_(BitsOf(source.format)),
          sum_(codec_.Channels(), KindOf(source.format) == kKindWithAlpha && (source.flags & kPixelAlphaWeighted)),
          firstColumn_(sourceRect.left - int64_t{source.bounds.left}) {}

    bool ShrinksRows() const { return dh_ < sh_; }
    bool ShrinksColumns() const { return dw_ < sw_; }

    // Row buffer: the sums of a span of source rows, then their average as a source row (both
    // only with a row shrink), then one destination row.
    int64_t SumBytes() const { return ShrinksRows() ? sw_ * codec_.Channels() * int64_t{sizeof(uint64_t)} : 0; }
    int64_t AverageBytes() const { return ShrinksRows() ? WordAligned(codec_.RowBytes(sw_)) : 0; }
    int64_t OutputBytes() const { return WordAligned(codec_.RowBytes(dw_)); }

    // Destination row j's pixels from first to end (indexes in the destination rectangle), written
    // to `out` from index 0.
    void ProduceRow(int64_t j, int64_t first, int64_t end, uint8_t* buffer, uint8_t* out) const {
        if (ShrinksRows()) {
            uint8_t* average = buffer + SumBytes();
            AverageRows(j, reinterpret_cast<uint64_t*>(buffer), average);
            ScaleRow(average, 0, first, end, out);
        } else {
            ScaleRow(RowOf(source_, sourceRect_.top + RepeatSource(j, sh_, dh_)), firstColumn_, first, end, out);
        }
    }

    const PixelCodec& Codec() const { return codec_; }

private:
    void AverageRows(int64_t j, uint64_t* sums, uint8_t* average) const {
        const int64_t first = ShrinkStart(j, sh_, dh_);
        const int64_t count = std::min(ShrinkStart(j + 1, sh_, dh_) - first, kMaxRowsSummed);
        const int32_t channels = codec_.Channels();
        std::fill(sums, sums + sw_ * channels, 0);
        uint32_t pixel[kMaxChannels];
        for (int64_t r = 0; r < count; ++r) {
            const uint8_t* row = RowOf(source_, sourceRect_.top + first + r);
            for (int64_t x = 0; x < sw_; ++x) {
                codec_.Read(row, firstColumn_ + x, pixel);
                sum_.Add(sums + x * channels, pixel);
            }
        }
        for (int64_t x = 0; x < sw_; ++x) {
            sum_.Average(sums + x * channels, count, pixel);
            codec_.Write(average, x, pixel);
        }
    }

    void ScaleRow(const uint8_t* from, int64_t fromFirst, int64_t first, int64_t end, uint8_t* out) const {
        uint32_t pixel[kMaxChannels];
        if (!ShrinksColumns()) {
            for (int64_t i = first; i < end; ++i) {
                codec_.Read(from, fromFirst + RepeatSource(i, sw_, dw_), pixel);
                codec_.Write(out, i - first, pixel);
            }
            return;
        }
        for (int64_t i = first; i < end; ++i) {
            const int64_t start = ShrinkStart(i, sw_, dw_);
            const int64_t stop = ShrinkStart(i + 1, sw_, dw_);
            uint64_t sums[kMaxChannels] = {};
            for (int64_t s = start; s < stop; ++s) {
                codec_.Read(from, fromFirst + s, pixel);
                sum_.Add(sums, pixel);
            }
            sum_.Average(sums, stop - start, pixel);
            codec_.Write(out, i - first, pixel);
        }
    }

    const PixelDescriptor& source_;
    const PixelRect& sourceRect_;
    int64_t sw_, sh_, dw_, dh_;
    PixelCodec codec_;
    PixelSum sum_;
    int64_t firstColumn_;
};

// General slot 328 without the raising of 0 to 1 that MemAlloc does.
void* MemAllocUnchecked(uint32_t size) { return HostTables()->General()->Get<halvex::general::Allocate>()(size, 0, nullptr); }

int32_t MemReleaseCallback(void* memory) {
    scx::MemFreeAndClear(&memory);
    return 0;
}

}  // namespace

int32_t ScaleBitmapEngine(const ScaleCallbacks& callbacks, const PixelDescriptor& source,
                          const PixelDescriptor& destination, const PixelRect& sourceRect,
                          const PixelRect& destinationRect, const PixelRect& clip) {
    if (WidthOf(sourceRect) <= 0 || HeightOf(sourceRect) <= 0 || !Inside(sourceRect, source.bounds))
        return kScaleUnsupported;
    const Scaler scaler(source, sourceRect, destinationRect);
    const bool shrinks = scaler.ShrinksRows() || scaler.ShrinksColumns();
    if (shrinks ? !CanShrink(source.format) : !CanRepeat(BitsOf(source.format))) return kScaleUnsupported;

    // Only pixels inside the clip and the destination's own area are written.
    const PixelRect target = Intersection(Intersection(destinationRect, clip), destination.bounds);
    if (WidthOf(target) <= 0 || HeightOf(target) <= 0) return kScaleDone;

    const int64_t size = scaler.SumBytes() + scaler.AverageBytes() + scaler.OutputBytes();
    if (size > std::numeric_limits<uint32_t>::max()) return kScaleNoMemory;
    auto* buffer = static_cast<uint8_t*>(callbacks.allocate(static_cast<uint32_t>(size)));
    if (!buffer) return kScaleNoMemory;
    uint8_t* out = buffer + scaler.SumBytes() + scaler.AverageBytes();

    const int64_t first = target.left - int64_t{destinationRect.left};
    const int64_t end = target.right - int64_t{destinationRect.left};
    const int64_t firstColumn = target.left - int64_t{destination.bounds.left};
    for (int64_t y = target.top; y < target.bottom; ++y) {
        scaler.ProduceRow(y - destinationRect.top, first, end, buffer, out);
        scaler.Codec().CopyRun(out, 0, RowOf(destination, y), firstColumn, end - first);
    }
    callbacks.release(buffer);
    return kScaleDone;
}

int32_t ScaleBitmap(const PixelDescriptor& source, const PixelDescriptor& destination, const PixelRect& sourceRect,
                    const PixelRect& destinationRect, const PixelRect* clip) {
    const ScaleCallbacks callbacks{&MemAllocUnchecked, &MemReleaseCallback};
    ScaleBitmapEngine(callbacks, source, destination, sourceRect, destinationRect, clip ? *clip : destination.bounds);
    return 0;
}

}  // namespace hvx
