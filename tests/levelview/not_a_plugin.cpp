// A loadable library that is not a plug-in: it lacks CreatePluginVelk.
extern "C" __attribute__((visibility("default"))) int NotAPlugin() { return 0; }
