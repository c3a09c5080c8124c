/*
 * Checks that a block file's root tag matches its format, logging not_this when it does not, and
 * collects the faults a reader finds, which LogFaults then writes one line each with the file's
 * name.
 */
#include "foundation/blockformat.h"
#include <algorithm>
#include "LogLevel.h"

namespace shared {

FormatFile::FormatFile(const std::string& name, const BlockFormat& format)
    : BlockFile(name), format(format) {}

bool FormatFile::IsOfFormat() const {
    if (GetRoot().GetTag() == format.root)
        return true;
    if (IClientFramework* framework = GetFramework())
        framework->Log(LogLevel::Error, format.not_this, GetName().c_str());
    return false;
}

void FormatFile::Fault(const std::string& what) {
    // FirstFault keeps only the first fault noted; EveryFault keeps each distinct text once, so a
    // fault repeated for every record is logged a single time.
    if (format.lines == BlockFormat::FirstFault ? faults.empty()
                                                : std::find(faults.begin(), faults.end(), what) == faults.end())
        faults.push_back(what);
}

void FormatFile::LogFaults() const {
    if (IClientFramework* framework = GetFramework())
        for (const std::string& fault : faults)
            framework->Log(LogLevel::Error, format.invalid, GetName().c_str(), fault.c_str());
}

}  // namespace shared
