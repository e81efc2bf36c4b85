#pragma once
// A literal, bit-at-a-time encoder of the W3D bit stream format: one loop step per settled bit,
// plain counts without group sums. The tests hold the stream's output to it byte for byte. It also
// adds up the information of what it codes: log2(total / count) bits per symbol, 8 per raw byte.

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace w3d_test {

class ReferenceEncoder {
public:
    explicit ReferenceEncoder(uint32_t frequencyLimit = 0x1FFF) : limit_(frequencyLimit) {}

    void WriteRaw(uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) WriteRawByte(uint8_t(value >> (8 * i)));
    }

    // Answers whether the value was escaped (and followed by its raw bytes).
    bool WriteCompressed(uint32_t context, uint32_t value, int bytes) {
        if (context == 0 || context >= 17407) {
            WriteRaw(value, bytes);
            return false;
        }
        const uint32_t symbol = value + 1;
        bool escaped;
        if (context > 1024) {
            escaped = CodeUniform(context - 1024, symbol);
        } else {
            Model& model = Histogram(context);
            const uint32_t f = symbol < model.counts.size() ? model.counts[symbol] : 0;
            const uint32_t coded = f > 0 ? symbol : 0;
            uint32_t below = 0;
            for (uint32_t s = 0; s < coded; ++s) below += model.counts[s];
            Code(below, model.counts[coded], model.total);
            AddSymbol(model, coded);
            escaped = coded == 0;
        }
        if (!escaped) return false;
        WriteRaw(value, bytes);
        if (context <= 1024) AddSymbol(Histogram(context), symbol);
        return true;
    }

    void AlignToNibble() {
        while (bits_.size() % 4) bits_.push_back(0);
    }

    // Bits an ideal coder would have spent on everything coded so far.
    double Information() const { return information_; }

    std::vector<uint8_t> Bytes() {
        AlignToNibble();
        std::vector<uint8_t> bytes(bits_.size() / 8);
        for (size_t n = 0; n < bytes.size() * 8; ++n) bytes[n / 8] |= uint8_t(bits_[n] << (n % 8));
        return bytes;
    }

private:
    void Emit(int bit) { bits_.push_back(uint8_t(bit)); }

    void Code(uint32_t c, uint32_t f, uint32_t total) {
        information_ += std::log2(double(total) / double(f));
        const uint32_t range = high_ - low_ + 1;
        high_ = low_ + (range * (c + f)) / total - 1;
        low_ = low_ + (range * c) / total;
        while ((low_ >> 15 & 1) == (high_ >> 15 & 1)) {
            const int bit = low_ >> 15 & 1;
            Emit(bit);
            for (; underflow_ > 0; --underflow_) Emit(!bit);
            low_ = (low_ & 0x7FFF) * 2;
            high_ = (high_ & 0x7FFF) * 2 + 1;
        }
        while ((low_ >> 14 & 1) == 1 && (high_ >> 14 & 1) == 0) {
            low_ = (low_ & 0x3FFF) * 2;
            high_ = (high_ & 0x3FFF) * 2 + 0x8001;
            ++underflow_;
        }
    }

    bool CodeUniform(uint32_t symbols, uint32_t symbol) {
        const bool escape = symbol == 0 || symbol >= symbols;
        Code(escape ? 0 : symbol, 1, symbols);
        return escape;
    }

    void WriteRawByte(uint8_t byte) {
        if (low_ == 0 && high_ == 0xFFFF && underflow_ == 0) {
            for (int bit = 0; bit < 8; ++bit) Emit(byte >> bit & 1);
            information_ += 8.0;
            return;
        }
        uint32_t reversed = 0;
        for (int bit = 0; bit < 8; ++bit) reversed |= uint32_t(byte >> bit & 1) << (7 - bit);
        CodeUniform(256, reversed);
    }

    struct Model {
        std::vector<uint32_t> counts{1};  // the escape starts at 1
        uint32_t total = 1;
    };

    Model& Histogram(uint32_t context) { return histograms_[context]; }

    void AddSymbol(Model& model, uint32_t symbol) {
        if (symbol > 0xFFFF) return;
        if (model.total >= limit_) {
            model.total = 0;
            for (uint32_t& c : model.counts) model.total += c /= 2;
            model.counts[0] += 1;
            model.total += 1;
        }
        if (symbol >= model.counts.size()) model.counts.resize(symbol + 1, 0);
        model.counts[symbol] += 1;
        model.total += 1;
    }

    uint32_t limit_;
    std::vector<uint8_t> bits_;
    uint32_t low_ = 0, high_ = 0xFFFF, underflow_ = 0;
    double information_ = 0.0;
    std::map<uint32_t, Model> histograms_;
};

}  // namespace w3d_test
