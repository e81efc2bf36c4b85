// Serial-file family of the version-7 edition.
#include "host_v7_serialfile.h"

#include <cstring>

#include "host_v7.h"
#include "host_v7_container.h"

namespace halvex::v7 {
namespace {

// These bytes are stored in the stream, so changing one makes existing streams unreadable. Case
// matters: 'c' is a character and 'C' a container. Characters and matrices occur only as direct
// stream values; GetValue refuses them inside a container.
enum Kind : uint8_t {
    kChar = 'c',
    kLong = 'l',
    kReal = 'r',
    kBool = 'b',
    kVector = 'v',
    kMatrix = 'm',
    kString = 's',
    kPath = 'p',
    kContainer = 'C',
};

Edition& E() { return Edition7(); }

// Appends straight to the stream's own bytes through a reference, so it must not outlive the
// stream object. It does not check the stream's direction; WriteTagged and PutContainer do that
// before making one.
class Writer {
public:
    explicit Writer(SerialFileObject& file) : bytes_(file.bytes) {}
    void Kind(uint8_t kind) { bytes_.push_back(kind); }
    void Byte(uint8_t value) { bytes_.push_back(value); }
    void Word(uint32_t value) {
        // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02
        // 01.
        for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
    }
    void Real(float value) {
        uint32_t bits;
        // Copies the bit pattern instead of converting the number, so 1.0 travels as the word
        // 0x3F800000 and no digits are lost.
        std::memcpy(&bits, &value, 4);
        Word(bits);
    }
    void Vector(const Vector3Value& value) {
        Real(value.x);
        Real(value.y);
        Real(value.z);
    }
    void Text(const std::u16string& text) {
        // The count is in UTF-16 units, not bytes: "ab" stores the count 2 and then four bytes,
        // eight in all. Reader::Text doubles the count for this reason.
        Word(static_cast<uint32_t>(text.size()));
        for (const char16_t unit : text) {
            bytes_.push_back(static_cast<uint8_t>(unit));
            bytes_.push_back(static_cast<uint8_t>(unit >> 8));
        }
    }
    void Path(const std::string& path) {
        // Here the length is in bytes, because a path is kept as a narrow string.
        Word(static_cast<uint32_t>(path.size()));
        bytes_.insert(bytes_.end(), path.begin(), path.end());
    }

private:
    std::vector<uint8_t>& bytes_;
};

// Every read checks that the bytes are there; the first failure fails the stream.
class Reader {
public:
    explicit Reader(SerialFileObject& file) : file_(file) {}
    bool Kind(uint8_t kind) {
        // A wrong kind fails the stream just as missing bytes do, so a caller cannot try one kind
        // and then another. The cursor moves only on a match.
        if (!Need(1) || file_.bytes[file_.cursor] != kind) return Fail();
        ++file_.cursor;
        return true;
    }
    bool Byte(uint8_t& value) {
        if (!Need(1)) return false;
        value = file_.bytes[file_.cursor++];
        return true;
    }
    bool Word(uint32_t& value) {
        if (!Need(4)) return false;
        value = 0;
        for (int k = 0; k < 4; ++k) value |= static_cast<uint32_t>(file_.bytes[file_.cursor++]) << (8 * k);
        return true;
    }
    bool Real(float& value) {
        uint32_t bits;
        if (!Word(bits)) return false;
        std::memcpy(&value, &bits, 4);
        return true;
    }
    bool Vector(Vector3Value& value) { return Real(value.x) && Real(value.y) && Real(value.z); }
    bool Text(std::u16string& text) {
        uint32_t count;
        // The count is widened before it is doubled, so that a large one does not wrap in 32 bits
        // where size_t is wider. The check comes before the resize, so a false count cannot cause
        // a huge allocation.
        if (!Word(count) || !Need(2 * static_cast<std::size_t>(count))) return false;
        text.resize(count);
        for (char16_t& unit : text) {
            unit = static_cast<char16_t>(file_.bytes[file_.cursor] | (file_.bytes[file_.cursor + 1] << 8));
            file_.cursor += 2;
        }
        return true;
    }
    bool Path(std::string& path) {
        uint32_t length;
        if (!Word(length) || !Need(length)) return false;
        path.assign(file_.bytes.begin() + static_cast<std::ptrdiff_t>(file_.cursor),
                    file_.bytes.begin() + static_cast<std::ptrdiff_t>(file_.cursor + length));
        file_.cursor += length;
        return true;
    }
    // The subtraction relies on the cursor never passing the end; the reads keep to that by
    // calling Need before they advance.
    std::size_t Remaining() const { return file_.bytes.size() - file_.cursor; }
    bool Fail() {
        file_.failed = true;
        return false;
    }

private:
    bool Need(std::size_t count) {
        // The failed flag is tested first, so after one failure even a read that has enough bytes
        // is refused.
        if (file_.failed || Remaining() < count) return Fail();
        return true;
    }

    SerialFileObject& file_;
};

// Live comes first so that the fields of a dead stream are not looked at. A stream has one
// direction: a writing stream is never readable.
bool Readable(SerialFileObject* file) { return E().Live(file) && !file->writing && !file->failed; }
bool Writable(SerialFileObject* file) { return E().Live(file) && file->writing; }

// Writes the kind byte and payload of a plain value; each pair has to match the case of that kind
// in GetValue. Sub-containers are handled by PutValues, which needs to recurse.
void PutValue(Writer& out, const ContainerValue& value) {
    if (const auto* flag = std::get_if<BoolValue>(&value)) {
        out.Kind(kBool);
        // The stored number is kept as it is, whereas WriteBool reduces its argument to 0 or 1.
        out.Word(static_cast<uint32_t>(flag->value));
    } else if (const auto* whole = std::get_if<int32_t>(&value)) {
        out.Kind(kLong);
        out.Word(static_cast<uint32_t>(*whole));
    } else if (const auto* real = std::get_if<float>(&value)) {
        out.Kind(kReal);
        out.Real(*real);
    } else if (const auto* vector = std::get_if<Vector3Value>(&value)) {
        out.Kind(kVector);
        out.Vector(*vector);
    } else if (const auto* text = std::get_if<std::u16string>(&value)) {
        out.Kind(kString);
        out.Text(*text);
    } else if (const auto* path = std::get_if<PathValue>(&value)) {
        out.Kind(kPath);
        out.Path(path->path);
    }
}

// Declared ahead because GetValue and GetValues call each other for nested containers.
bool GetValues(Reader& in, ContainerObject& into, int depth);

// A value of a container `depth` levels below the stream's.
bool GetValue(Reader& in, ContainerValue& value, int depth) {
    uint8_t kind;
    uint32_t word;
    if (!in.Byte(kind)) return false;
    switch (kind) {
        case kBool:
            if (!in.Word(word)) return false;
            value = BoolValue{static_cast<int32_t>(word)};
            return true;
        case kLong:
            if (!in.Word(word)) return false;
            value = static_cast<int32_t>(word);
            return true;
        case kReal: {
            float real;
            if (!in.Real(real)) return false;
            value = real;
            return true;
        }
        case kVector: {
            Vector3Value vector;
            if (!in.Vector(vector)) return false;
            value = vector;
            return true;
        }
        case kString: {
            std::u16string text;
            if (!in.Text(text)) return false;
            value = std::move(text);
            return true;
        }
        case kPath: {
            PathValue path;
            if (!in.Path(path.path)) return false;
            value = std::move(path);
            return true;
        }
        case kContainer: {
            // The outermost container has depth 0, so with a limit of 64 the deepest one allowed
            // has depth 63, and a child found there is refused. This also bounds the recursion,
            // which the stream's bytes would otherwise control.
            if (depth + 1 >= kDeepestContainer) return in.Fail();
            ContainerObject* child = E().Make<ContainerObject>(0);
            if (!child) return in.Fail();
            if (!GetValues(in, *child, depth + 1)) {
                // The child has not been handed to a value yet, so it has to be destroyed here or
                // it would be left behind.
                E().Destroy(child);
                return false;
            }
            value = child;
            return true;
        }
        default:
            // Fails the stream because the payload length of an unexpected kind is not known, so
            // there is no way to skip to the next value.
            return in.Fail();
    }
}

// The id, the count and the values; the count is checked against the bytes left (five at least each).
bool GetValues(Reader& in, ContainerObject& into, int depth) {
    uint32_t id, count;
    if (!in.Word(id) || !in.Word(count)) return false;
    // Five bytes are the value's id and its kind. With 14 bytes left at most 2 values are
    // accepted, so a count of 3 fails before the loop starts. Dividing the remainder avoids the
    // overflow that multiplying the count could bring.
    if (count > in.Remaining() / 5) return in.Fail();
    // The target is filled as reading goes on, so a later failure leaves it with the new id and
    // some of the values. GetContainer therefore passes a temporary.
    into.id = static_cast<int32_t>(id);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t valueId;
        ContainerValue value;
        if (!in.Word(valueId) || !GetValue(in, value, depth)) return false;
        // Values are appended in stream order, and repeated ids are kept as separate entries.
        into.values.emplace_back(static_cast<int32_t>(valueId), std::move(value));
    }
    return true;
}

// Writes the layout GetValues expects. A container with id 7 holding the whole number 5 under id 3
// becomes the words 7, 1 and 3, the byte 'l' and the word 5: 17 bytes, to which PutContainer adds
// its kind byte in front.
void PutValues(Writer& out, const ContainerObject& container) {
    out.Word(static_cast<uint32_t>(container.id));
    out.Word(static_cast<uint32_t>(container.values.size()));
    for (const auto& [id, value] : container.values) {
        out.Word(static_cast<uint32_t>(id));
        if (const auto* child = std::get_if<ContainerObject*>(&value)) {
            out.Kind(kContainer);
            PutValues(out, **child);
        } else {
            PutValue(out, value);
        }
    }
}

// Shared frame of the writers: it returns 0 and appends nothing unless the stream is live and
// writing, otherwise it writes the kind, lets `put` add the payload and returns 1.
template <typename Put>
int32_t WriteTagged(SerialFileObject* self, uint8_t kind, Put put) {
    if (!Writable(self)) return 0;
    Writer out(*self);
    out.Kind(kind);
    put(out);
    return 1;
}

int32_t WriteChar(SerialFileObject* self, int32_t value) {
    // Only the low eight bits are kept, so 300 is stored as 44.
    return WriteTagged(self, kChar, [value](Writer& out) { out.Byte(static_cast<uint8_t>(value)); });
}
int32_t WriteLong(SerialFileObject* self, int32_t value) {
    return WriteTagged(self, kLong, [value](Writer& out) { out.Word(static_cast<uint32_t>(value)); });
}
int32_t WriteReal(SerialFileObject* self, float value) {
    return WriteTagged(self, kReal, [value](Writer& out) { out.Real(value); });
}
int32_t WriteBool(SerialFileObject* self, int32_t value) {
    return WriteTagged(self, kBool, [value](Writer& out) { out.Word(value != 0 ? 1 : 0); });
}
int32_t WriteVector(SerialFileObject* self, const Vector3Value* value) {
    return WriteTagged(self, kVector, [value](Writer& out) { out.Vector(*value); });
}
int32_t WriteMatrix(SerialFileObject* self, const Matrix3x4* value) {
    return WriteTagged(self, kMatrix, [value](Writer& out) {
        // Offset first, then the three axes, 48 bytes after the kind. ReadMatrix depends on the
        // same order.
        for (const Vector3Value* row : {&value->offset, &value->xAxis, &value->yAxis, &value->zAxis}) out.Vector(*row);
    });
}
int32_t WriteString(SerialFileObject* self, const StringObject* value) {
    // Checked before WriteTagged, so a dead string leaves no kind byte without its payload.
    if (!E().Live(value)) return 0;
    return WriteTagged(self, kString, [value](Writer& out) { out.Text(value->text); });
}

// Counterpart of WriteTagged. `get` runs only once the kind has matched, and the result is 1 only
// if both succeed. A stream that is dead, writing or already failed gives 0 at once.
template <typename Get>
int32_t ReadTagged(SerialFileObject* self, uint8_t kind, Get get) {
    if (!Readable(self)) return 0;
    Reader in(*self);
    return in.Kind(kind) && get(in) ? 1 : 0;
}

int32_t ReadChar(SerialFileObject* self, uint8_t* value) {
    return ReadTagged(self, kChar, [value](Reader& in) { return in.Byte(*value); });
}
int32_t ReadLong(SerialFileObject* self, int32_t* value) {
    return ReadTagged(self, kLong, [value](Reader& in) {
        uint32_t word;
        if (!in.Word(word)) return false;
        *value = static_cast<int32_t>(word);
        return true;
    });
}
int32_t ReadReal(SerialFileObject* self, float* value) {
    return ReadTagged(self, kReal, [value](Reader& in) { return in.Real(*value); });
}
int32_t ReadBool(SerialFileObject* self, int32_t* value) {
    return ReadTagged(self, kBool, [value](Reader& in) {
        uint32_t word;
        if (!in.Word(word)) return false;
        *value = word != 0 ? 1 : 0;
        return true;
    });
}
int32_t ReadVector(SerialFileObject* self, Vector3Value* value) {
    return ReadTagged(self, kVector, [value](Reader& in) { return in.Vector(*value); });
}
int32_t ReadMatrix(SerialFileObject* self, Matrix3x4* value) {
    return ReadTagged(self, kMatrix, [value](Reader& in) {
        // Read into a local first, so a stream that ends partway leaves the caller's matrix as it
        // was.
        Matrix3x4 read;
        if (!in.Vector(read.offset) || !in.Vector(read.xAxis) || !in.Vector(read.yAxis) || !in.Vector(read.zAxis)) {
            return false;
        }
        *value = read;
        return true;
    });
}
// The static empty string cannot take text: reading into it fails.
int32_t ReadString(SerialFileObject* self, StringObject* value) {
    // A dead target gives 0 without touching the stream, so the string can still be read into
    // another object.
    if (!E().Live(value)) return 0;
    return ReadTagged(self, kString, [value](Reader& in) {
        std::u16string text;
        if (!in.Text(text)) return false;
        if (value->isStatic) return in.Fail();
        value->text = std::move(text);
        return true;
    });
}

}  // namespace

// The bytes are taken by value and moved in, so a caller that moves its vector avoids a copy. A
// writing stream appends after the bytes it is given. Pair with FreeSerialFile.
SerialFileObject* NewSerialFile(std::vector<uint8_t> bytes, bool writing) {
    SerialFileObject* file = E().Make<SerialFileObject>();
    if (!file) return nullptr;
    file->bytes = std::move(bytes);
    file->writing = writing;
    return file;
}

void FreeSerialFile(SerialFileObject* file) { E().Destroy(file); }

// Unlike the table's services, this takes references and does not test that the stream is live;
// the caller has to ensure it.
bool PutContainer(SerialFileObject& file, const ContainerObject& container) {
    if (!file.writing) return false;
    Writer out(file);
    out.Kind(kContainer);
    PutValues(out, container);
    return true;
}

bool GetContainer(SerialFileObject& file, ContainerObject& into) {
    // A refusal here does not mark the stream as failed; only the reads below do.
    if (file.writing || file.failed) return false;
    Reader in(file);
    // Everything is read into this temporary and exchanged at the end, which keeps `into` intact
    // when any nested read fails.
    ContainerObject read(0);
    if (!in.Kind(kContainer) || !GetValues(in, read, 0)) return false;
    into.values.swap(read.values);  // the old values go with `read`
    into.id = read.id;
    return true;
}

// Seven writers and seven readers, paired by kind. Containers have no service here and go through
// PutContainer and GetContainer, and paths travel only as values inside a container.
void InstallSerialFileFunctions(FamilyTable& table) {
    table.Set<serialfile::WriteChar>(&WriteChar);
    table.Set<serialfile::WriteLong>(&WriteLong);
    table.Set<serialfile::WriteReal>(&WriteReal);
    table.Set<serialfile::WriteBool>(&WriteBool);
    table.Set<serialfile::WriteVector>(&WriteVector);
    table.Set<serialfile::WriteString>(&WriteString);
    table.Set<serialfile::WriteMatrix>(&WriteMatrix);
    table.Set<serialfile::ReadChar>(&ReadChar);
    table.Set<serialfile::ReadLong>(&ReadLong);
    table.Set<serialfile::ReadReal>(&ReadReal);
    table.Set<serialfile::ReadBool>(&ReadBool);
    table.Set<serialfile::ReadVector>(&ReadVector);
    table.Set<serialfile::ReadString>(&ReadString);
    table.Set<serialfile::ReadMatrix>(&ReadMatrix);
}

}  // namespace halvex::v7
