// The library that missing_dll_tool.exe needs and never finds: it is built
// only so that the tool can be linked against it.

extern "C" __declspec(dllexport) int VelmoraAbsentFunction() {
    return 7;
}
