// The overlay's script face: only the enum of text alignments.
#include <boost/python.hpp>
#include "core/ScriptEnums.h"
#include "render/IOverlay.h"

namespace bp = boost::python;

void export_Overlay() {
    client::ScriptEnum<IOverlay::Align>("Align", "Horizontal alignment of a text about its position or box.")
        .value("Inherit", IOverlay::Inherit)
        .value("Left", IOverlay::Left)
        .value("Right", IOverlay::Right)
        .value("Center", IOverlay::Center);
}
