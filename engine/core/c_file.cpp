// Script class File: raw bytes in and out of a file of the user's disk (saved games, options
// of the game's own), through the C run time, bypassing the game's search folders.
#include <boost/python.hpp>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include "core/ScriptSystem.h"

namespace bp = boost::python;

namespace {

class File {
public:
    // The mode text goes to fopen unchanged ("rb", "wb", "ab" and the like).
    File(const std::string& path, const std::string& mode) : file(std::fopen(path.c_str(), mode.c_str())) {
        if (!file)
            throw std::runtime_error("Can't open file to write");
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { Close(); }

    // Values are written as the machine holds them: little-endian, IEEE single floats.
    void WriteInt(int value) { Write(static_cast<std::int32_t>(value)); }
    void WriteByte(unsigned char value) { Write(value); }
    void WriteFloat(float value) { Write(value); }
    void WriteString(const std::string& text) {
        if (file)
            std::fwrite(text.c_str(), 1, text.size() + 1, file);  // with its zero
    }

    int ReadInt() { return Read<std::int32_t>(); }
    int ReadByte() { return Read<unsigned char>(); }
    float ReadFloat() { return Read<float>(); }
    std::string ReadString() {
        std::string text;
        if (!file)
            return text;
        for (int c = std::fgetc(file); c != EOF && c != 0; c = std::fgetc(file))
            text.push_back(static_cast<char>(c));
        return text;
    }

    void Rewind() {
        if (file)
            std::rewind(file);
    }
    void Close() {
        if (file)
            std::fclose(file);
        file = nullptr;
    }
    // A closed file has nothing more to read.
    bool eof() const { return !file || std::feof(file); }

    static bool Exists(const std::string& path) {
        FILE* probe = std::fopen(path.c_str(), "rb");
        if (probe)
            std::fclose(probe);
        return probe != nullptr;
    }

private:
    template <class T>
    void Write(const T& value) {
        if (file)
            std::fwrite(&value, sizeof(T), 1, file);
    }
    // A short read gives 0 rather than half a value.
    template <class T>
    T Read() {
        T value{};
        if (!file || std::fread(&value, sizeof(T), 1, file) != 1)
            return T{};
        return value;
    }

    FILE* file;
};

}  // namespace

void export_File() {
    bp::class_<File, boost::noncopyable> file("File", bp::init<std::string, std::string>());
    file.def("WriteInt", &File::WriteInt)
        .def("WriteByte", &File::WriteByte)
        .def("WriteFloat", &File::WriteFloat)
        .def("WriteString", &File::WriteString)
        .def("ReadInt", &File::ReadInt)
        .def("ReadByte", &File::ReadByte)
        .def("ReadFloat", &File::ReadFloat)
        .def("ReadString", &File::ReadString)
        .def("Rewind", &File::Rewind)
        .def("Close", &File::Close)
        .def("Exists", &File::Exists)
        .staticmethod("Exists")
        .add_property("eof", &File::eof);
    RegisterScriptClass("c_file", file.ptr(), client::CoreClass);
}
