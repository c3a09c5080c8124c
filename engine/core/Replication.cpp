/*
 * Text values for replication entries: a write emits the characters plus their zero byte, and a
 * read scans the stream buffer one character at a time until that zero, white space or the end.
 */
#include "core/Replication.h"
#include <cctype>

namespace client {

std::istream& ReadValue(std::istream& in, std::string& text) {
    std::istream::sentry ready(in);  // skips leading white space
    if (!ready)
        return in;
    text.clear();
    std::streambuf* buffer = in.rdbuf();
    for (;;) {
        int c = buffer->sgetc();
        if (c == std::char_traits<char>::eof()) {
            // Fails only when nothing was read, so a final word that runs to the end of the stream
            // still succeeds.
            in.setstate(text.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            break;
        }
        if (c == 0) {
            buffer->sbumpc();
            break;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
            break;
        text.push_back(static_cast<char>(c));
        buffer->sbumpc();
    }
    return in;
}

std::ostream& WriteValue(std::ostream& out, const std::string& text) {
    // The extra byte is the zero that c_str places after the text, where ReadValue stops.
    return out.write(text.c_str(), static_cast<std::streamsize>(text.size() + 1));
}

}  // namespace client
