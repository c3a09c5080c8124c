// The registration functions of core's script-facing families. Each lives beside its family
// as c_<family>.cpp and declares the family's classes into the current scope; the module body
// (c_core.cpp) calls them in their fixed order. A family adds its declaration here, and its
// call there, when it lands; a class scripts create is declared with the script-object kit
// (core/ScriptObject.h), which gives it its wrapper, keywords and conversions.
#pragma once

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
