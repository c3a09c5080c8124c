// The registration functions of core's script-facing families. Each lives beside its family
// as c_<family>.cpp and declares the family's classes into the current scope, recording each
// with RegisterScriptClass under the file's name ("c_<family>"); the module body (c_core.cpp)
// calls them in the fixed order of CoreFamilies. A family adds its declaration here, and its
// row there, when it lands; a class scripts create is declared with the script-object kit
// (core/ScriptObject.h), which gives it its wrapper, keywords and conversions.
#pragma once
#include <vector>

void export_MathLib();
void export_Xml();
void export_Localization();
void export_Writers();
void export_Random();
void export_File();
void export_Lib();
void export_Sound();
void export_Bucket();
void export_Event();
void export_Material();
void export_Overlay();
void export_Helper();
void export_Entity();
void export_Widget();
void export_Sprite();
void export_Text();
void export_StaticMesh();
void export_Primitive();
void export_Controllers();
void export_Camera();
void export_Grid();
void export_Scene();
void export_Effect();
void export_Console();
void export_SysWidgets();
void export_Emitter();
void export_Model();
void export_Animation();

// A family's row in the module's registration order.
struct CoreFamily {
    const char* submodule;  // core.<submodule> is its scope; nullptr: core itself
    const char* source;     // the tag its classes are recorded with: its binding file's name
    void (*exporter)();
};

// Every family, in registration order.
const std::vector<CoreFamily>& CoreFamilies();
