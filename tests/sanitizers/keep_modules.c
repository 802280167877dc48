/* Preloaded into the display run. Mesa's driver and OGRE's GL plugin are
 * unloaded at shutdown, before the leak check: what their globals held then
 * reads as leaked, from frames of an "<unknown module>" no suppression can
 * name. Kept mapped, their globals still count as roots and a leak inside one
 * is reported under its library's name. */
int dlclose(void *handle) {
    (void)handle;
    return 0;
}
