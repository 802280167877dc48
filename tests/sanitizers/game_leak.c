/* Preloaded by `scripts/sanitize --self-check` into an end-to-end test whose
 * driver starts the game: the game alone (not the test) loses a block at its
 * start, which its leak check at exit must report through the driver. */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

void *volatile gGameLeakSink;

__attribute__((constructor)) static void LeakInTheGame(void) {
    char exe[4096];
    const ssize_t size = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (size <= 0)
        return;
    exe[size] = '\0';
    const char *name = strrchr(exe, '/');
    if (strcmp(name ? name + 1 : exe, "Tavirelo") != 0)
        return;
    gGameLeakSink = malloc(48);
    gGameLeakSink = NULL;
}
