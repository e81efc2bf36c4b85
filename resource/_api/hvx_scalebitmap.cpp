#include "hvx_scalebitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "scx/foundation/hvx_tables.h"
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
template <int32_t Bits>
struct PixelCodec {
    static constexpr int32_t kChannels = Bits < 8 ? 1 : Bits / 8;

    static int64_t RowBytes(int64_t pixels) { return (pixels * Bits + 7) / 8; }

    static void Read(const uint8_t* row, int64_t index, uint32_t* channels) {
        if constexpr (Bits < 8) {
            channels[0] = (row[index * Bits / 8] >> Shift(index)) & kMask;
        } else {
            const uint8_t* pixel = row + index * kChannels;
            for (int32_t c = 0; c < kChannels; ++c) channels[c] = pixel[c];
        }
    }

    static void Write(uint8_t* row, int64_t index, const uint32_t* channels) {
        if constexpr (Bits < 8) {
            uint8_t& byte = row[index * Bits / 8];
            byte = static_cast<uint8_t>((byte & ~(kMask << Shift(index))) | ((channels[0] & kMask) << Shift(index)));
        } else {
            uint8_t* pixel = row + index * kChannels;
            for (int32_t c = 0; c < kChannels; ++c) pixel[c] = static_cast<uint8_t>(channels[c]);
        }
    }

    // `count` pixels from one row into another; the bits around them keep their values.
    static void CopyRun(const uint8_t* from, int64_t fromIndex, uint8_t* to, int64_t toIndex, int64_t count) {
        if constexpr (Bits >= 8) {
            std::memcpy(to + toIndex * kChannels, from + fromIndex * kChannels, count * kChannels);
        } else {
            uint32_t pixel[1];
            for (int64_t i = 0; i < count; ++i) {
                Read(from, fromIndex + i, pixel);
                Write(to, toIndex + i, pixel);
            }
        }
    }

private:
    static constexpr uint32_t kMask = Bits < 8 ? (1u << Bits) - 1 : 0xFF;
    static int Shift(int64_t index) { return 8 - Bits - static_cast<int>(index * Bits % 8); }
};

// Sums over pixels and their average, cut toward zero. Weighted: channel 0 is alpha and averages
// plainly; every colour sum is one of colour x alpha, divided by the sum of alphas (0 when that is 0).
template <int32_t Channels>
class PixelSum {
public:
    explicit PixelSum(bool weighted) : weighted_(weighted) {}

    void Add(uint64_t* sums, const uint32_t* pixel) const {
        const uint32_t weight = weighted_ ? pixel[0] : 1;
        sums[0] += pixel[0];
        for (int32_t c = 1; c < Channels; ++c) sums[c] += uint64_t{pixel[c]} * weight;
    }

    void Average(const uint64_t* sums, uint64_t count, uint32_t* pixel) const {
        pixel[0] = static_cast<uint32_t>(sums[0] / count);
        const uint64_t divisor = weighted_ ? sums[0] : count;
        for (int32_t c = 1; c < Channels; ++c) pixel[c] = divisor ? static_cast<uint32_t>(sums[c] / divisor) : 0;
    }

private:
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

// One scaling job in one pixel layout: writes the destination pixels inside `target`.
template <int32_t Bits>
class Scaler {
public:
    using Codec = PixelCodec<Bits>;

    Scaler(const PixelDescriptor& source, const PixelRect& sourceRect, const PixelRect& destinationRect)
        : source_(source),
          sourceRect_(sourceRect),
          sw_(WidthOf(sourceRect)),
          sh_(HeightOf(sourceRect)),
          dw_(WidthOf(destinationRect)),
          dh_(HeightOf(destinationRect)),
          sum_(KindOf(source.format) == kKindWithAlpha && (source.flags & kPixelAlphaWeighted)),
          firstColumn_(sourceRect.left - int64_t{source.bounds.left}) {}

    int32_t Run(const ScaleCallbacks& callbacks, const PixelDescriptor& destination, const PixelRect& destinationRect,
                const PixelRect& target) const {
        // Row buffer: the sums of a span of source rows, then their average as a source row (both
        // only with a row shrink), then one destination row.
        const int64_t sumBytes = ShrinksRows() ? sw_ * Codec::kChannels * int64_t{sizeof(uint64_t)} : 0;
        const int64_t averageBytes = ShrinksRows() ? WordAligned(Codec::RowBytes(sw_)) : 0;
        const int64_t size = sumBytes + averageBytes + WordAligned(Codec::RowBytes(dw_));
        if (size > std::numeric_limits<uint32_t>::max()) return kScaleNoMemory;
        auto* buffer = static_cast<uint8_t*>(callbacks.allocate(static_cast<uint32_t>(size)));
        if (!buffer) return kScaleNoMemory;
        auto* sums = reinterpret_cast<uint64_t*>(buffer);
        uint8_t* average = buffer + sumBytes;
        uint8_t* out = average + averageBytes;

        const int64_t first = target.left - int64_t{destinationRect.left};
        const int64_t end = target.right - int64_t{destinationRect.left};
        const int64_t firstColumn = target.left - int64_t{destination.bounds.left};
        for (int64_t y = target.top; y < target.bottom; ++y) {
            const int64_t j = y - destinationRect.top;
            if (ShrinksRows()) {
                AverageRows(j, sums, average);
                ScaleRow(average, 0, first, end, out);
            } else {
                ScaleRow(RowOf(source_, sourceRect_.top + RepeatSource(j, sh_, dh_)), firstColumn_, first, end, out);
            }
            Codec::CopyRun(out, 0, RowOf(destination, y), firstColumn, end - first);
        }
        callbacks.release(buffer);
        return kScaleDone;
    }

private:
    bool ShrinksRows() const { return dh_ < sh_; }
    bool ShrinksColumns() const { return dw_ < sw_; }

    void AverageRows(int64_t j, uint64_t* sums, uint8_t* average) const {
        const int64_t first = ShrinkStart(j, sh_, dh_);
        const int64_t count = std::min(ShrinkStart(j + 1, sh_, dh_) - first, kMaxRowsSummed);
        std::fill(sums, sums + sw_ * Codec::kChannels, 0);
        uint32_t pixel[kMaxChannels];
        for (int64_t r = 0; r < count; ++r) {
            const uint8_t* row = RowOf(source_, sourceRect_.top + first + r);
            for (int64_t x = 0; x < sw_; ++x) {
                Codec::Read(row, firstColumn_ + x, pixel);
                sum_.Add(sums + x * Codec::kChannels, pixel);
            }
        }
        for (int64_t x = 0; x < sw_; ++x) {
            sum_.Average(sums + x * Codec::kChannels, count, pixel);
            Codec::Write(average, x, pixel);
        }
    }

    // Destination pixels first to end (indexes in the destination rectangle) into `out` from 0. The
    // source positions advance by error terms: no division per pixel.
    void ScaleRow(const uint8_t* from, int64_t fromFirst, int64_t first, int64_t end, uint8_t* out) const {
        uint32_t pixel[kMaxChannels];
        if (!ShrinksColumns()) {
            int64_t source = RepeatSource(first, sw_, dw_);
            int64_t error = first * sw_ % dw_;
            for (int64_t i = first; i < end; ++i) {
                Codec::Read(from, fromFirst + source, pixel);
                Codec::Write(out, i - first, pixel);
                error += sw_;
                if (error >= dw_) {
                    error -= dw_;
                    ++source;
                }
            }
            return;
        }
        // Source pixels [start, stop) of destination pixel i, stop = ceil((i + 1) x sw / dw) kept
        // as the quotient and remainder of (i + 1) x sw by dw.
        const int64_t step = sw_ / dw_, stepRemainder = sw_ % dw_;
        int64_t start = ShrinkStart(first, sw_, dw_);
        int64_t quotient = (first + 1) * sw_ / dw_, remainder = (first + 1) * sw_ % dw_;
        for (int64_t i = first; i < end; ++i) {
            const int64_t stop = quotient + (remainder > 0);
            uint64_t sums[kMaxChannels] = {};
            for (int64_t s = start; s < stop; ++s) {
                Codec::Read(from, fromFirst + s, pixel);
                sum_.Add(sums, pixel);
            }
            sum_.Average(sums, stop - start, pixel);
            Codec::Write(out, i - first, pixel);
            start = stop;
            quotient += step;
            remainder += stepRemainder;
            if (remainder >= dw_) {
                remainder -= dw_;
                ++quotient;
            }
        }
    }

    const PixelDescriptor& source_;
    const PixelRect& sourceRect_;
    int64_t sw_, sh_, dw_, dh_;
    PixelSum<Codec::kChannels> sum_;
    int64_t firstColumn_;
};

template <int32_t Bits>
int32_t Scale(const ScaleCallbacks& callbacks, const PixelDescriptor& source, const PixelDescriptor& destination,
              const PixelRect& sourceRect, const PixelRect& destinationRect, const PixelRect& target) {
    return Scaler<Bits>(source, sourceRect, destinationRect).Run(callbacks, destination, destinationRect, target);
}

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
    const bool shrinks = WidthOf(destinationRect) < WidthOf(sourceRect) || HeightOf(destinationRect) < HeightOf(sourceRect);
    const int32_t bits = BitsOf(source.format);
    if (shrinks ? !CanShrink(source.format) : !CanRepeat(bits)) return kScaleUnsupported;

    // Only pixels inside the clip and the destination's own area are written.
    const PixelRect target = Intersection(Intersection(destinationRect, clip), destination.bounds);
    if (WidthOf(target) <= 0 || HeightOf(target) <= 0) return kScaleDone;

    switch (bits) {
        case 1: return Scale<1>(callbacks, source, destination, sourceRect, destinationRect, target);
        case 2: return Scale<2>(callbacks, source, destination, sourceRect, destinationRect, target);
        case 4: return Scale<4>(callbacks, source, destination, sourceRect, destinationRect, target);
        case 8: return Scale<8>(callbacks, source, destination, sourceRect, destinationRect, target);
        case 16: return Scale<16>(callbacks, source, destination, sourceRect, destinationRect, target);
        case 24: return Scale<24>(callbacks, source, destination, sourceRect, destinationRect, target);
        default: return Scale<32>(callbacks, source, destination, sourceRect, destinationRect, target);
    }
}

int32_t ScaleBitmap(const PixelDescriptor& source, const PixelDescriptor& destination, const PixelRect& sourceRect,
                    const PixelRect& destinationRect, const PixelRect* clip) {
    const ScaleCallbacks callbacks{&MemAllocUnchecked, &MemReleaseCallback};
    ScaleBitmapEngine(callbacks, source, destination, sourceRect, destinationRect, clip ? *clip : destination.bounds);
    return 0;
}

}  // namespace hvx
