// The sanitized reader tests link the readers without the client: this stands in for the
// client's process-wide values (only the renderer is read, for its bone index scale).
#include "core/Client.h"

namespace client {
ProcessValues& Process() {
    static ProcessValues values;
    return values;
}
}  // namespace client
