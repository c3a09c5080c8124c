// Which toolkit the native widgets use, and whether it runs.
#include "ui/NativeToolkit.h"
#include "LogLevel.h"
#include "foundation/framework.h"

namespace client {
namespace system {

namespace {

struct Slot {
    std::shared_ptr<NativeToolkit> toolkit;
    // Lost: it ran, and its connection went; pumped still, never started again.
    enum { Untried, Running, Lost, NoDisplay } state = Untried;
};

// Never destroyed: widgets that outlive everything else still reach it when they go.
Slot& TheSlot() {
    static Slot* slot = new Slot;
    return *slot;
}

}  // namespace

NativeToolkit& GetToolkit() {
    Slot& slot = TheSlot();
    if (!slot.toolkit)
        slot.toolkit = MakeGtkToolkit();
    return *slot.toolkit;
}

void SetToolkit(std::shared_ptr<NativeToolkit> toolkit) {
    Slot& slot = TheSlot();
    slot.toolkit = std::move(toolkit);
    slot.state = Slot::Untried;
}

bool StartToolkit() {
    Slot& slot = TheSlot();
    if (slot.state == Slot::Untried) {
        const bool started = GetToolkit().Start();
        slot.state = started ? Slot::Running : Slot::NoDisplay;
        if (!started)
            if (IClientFramework* framework = GetFramework())
                framework->Log(LogLevel::Error, "Can't open native windows: no display");
    }
    if (slot.state == Slot::Running && !GetToolkit().Connected()) {
        slot.state = Slot::Lost;
        LogToolkitError("Can't open native windows: the connection to the X server was lost");
    }
    return slot.state == Slot::Running;
}

void LogToolkitWarning(const std::string& line) {
    if (IClientFramework* framework = GetFramework())
        framework->Log(LogLevel::Warning, "%s", line.c_str());
}

void LogToolkitError(const std::string& line) {
    if (IClientFramework* framework = GetFramework())
        framework->Log(LogLevel::Error, "%s", line.c_str());
}

void PumpToolkit() {
    Slot& slot = TheSlot();
    if ((slot.state == Slot::Running || slot.state == Slot::Lost) && slot.toolkit)
        slot.toolkit->Pump();
}

}  // namespace system
}  // namespace client
