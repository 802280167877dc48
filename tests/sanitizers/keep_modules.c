/* Preloaded into the display run: a module that is unloaded before the leak
 * check leaves its leaks as "<unknown module>" frames, which no suppression can
 * name (Mesa's driver and OGRE's GL plugin are unloaded at shutdown). Keeping
 * every module mapped lets a leak be matched to the library it lies in. */
int dlclose(void *handle) {
    (void)handle;
    return 0;
}
