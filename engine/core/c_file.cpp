// Script class File: raw bytes in and out of a file of the user's disk (saved games, options
// of the game's own), through the C run time, bypassing the game's search folders.
#include <boost/python.hpp>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include "core/ScriptSystem.h"
#include "foundation/regularfile.h"

namespace bp = boost::python;

namespace {

class File {
public:
    // The mode text is read as fopen reads it ("rb", "wb", "ab" and the like). Only a regular
    // file opens: the C library opens a folder for reading, and reading it then gives 0 with
    // the end never reached, so a loop that reads to the end would never stop; a device such as
    // /dev/zero never ends either, and a named pipe would hold the open until another process
    // opened its other end. A NUL would end the name where the system reads it, opening another
    // file than the one named.
    File(const client::FilePath& path, const std::string& mode)
        : file(Whole(path.bytes) ? shared::OpenRegularFile(path.bytes.c_str(), mode.c_str()) : nullptr) {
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

    // A folder, a device or a pipe is not a file that exists: it would not open.
    static bool Exists(const client::FilePath& path) {
        FILE* probe = Whole(path.bytes) ? shared::OpenRegularFile(path.bytes.c_str(), "rb") : nullptr;
        if (probe)
            std::fclose(probe);
        return probe != nullptr;
    }

private:
    static bool Whole(const std::string& path) { return path.find('\0') == std::string::npos; }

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
    bp::class_<File, boost::noncopyable> file(
        "File", "A file of the computer opened with a mode as C's fopen takes it ('rb', 'wb', 'ab'), read and written in binary.",
        bp::init<client::FilePath, std::string>((bp::arg("path"), bp::arg("mode")), "File(path, mode): opens the file; RuntimeError 'Can't open file to write' when it cannot, whatever the mode (a missing file read with mode \"rb\" too); only a regular file opens: a folder raises RuntimeError too, and so do a device and a named pipe, each left as it was. The path is a str as os.fsencode takes one (a name that is not UTF-8 given with surrogate escapes, as Lib.path_game has it) or bytes; one holding a NUL opens nothing."));
    file.def("WriteInt", &File::WriteInt, "Writes a signed 32-bit integer, 4 bytes little-endian.")
        .def("WriteByte", &File::WriteByte, "Writes one byte, 0 to 255.")
        .def("WriteFloat", &File::WriteFloat, "Writes a float, 4 bytes.")
        .def("WriteString", &File::WriteString, "Writes the text's bytes and a zero byte.")
        .def("ReadInt", &File::ReadInt, "Reads a signed 32-bit integer; 0 at the end.")
        .def("ReadByte", &File::ReadByte, "Reads one byte, 0 to 255; 0 at the end.")
        .def("ReadFloat", &File::ReadFloat, "Reads a float; 0.0 at the end.")
        .def("ReadString", &File::ReadString, "Reads bytes up to a zero byte or the end, and gives them without the zero.")
        .def("Rewind", &File::Rewind, "Goes back to the start.")
        .def("Close", &File::Close, "Closes the file.")
        .def("Exists", &File::Exists, "File.Exists(path): whether the file can be opened for reading; False for a folder, a device or a named pipe.")
        .staticmethod("Exists")
        .add_property("eof", &File::eof, "Whether a read reached the end (read-only).");
    RegisterScriptClass("c_file", file.ptr(), client::CoreClass);
}
