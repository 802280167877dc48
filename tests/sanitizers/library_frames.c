/* Preloaded into every sanitized run. Expat and libX11 keep no frame pointer,
 * so a stack through them ends there: what they allocate for themselves and
 * what our code allocates under them carry the same frames, and a suppression
 * naming the library hides both. Here the two allocations a library leaks by
 * design pass through a function of their own, which lsan.supp names, and only
 * when that library itself asks for them (told by the caller's address);
 * anything else under those libraries is still reported. Built without optimisation so
 * that each function keeps its frame. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <expat.h>
#include <stdlib.h>
#include <string.h>

/* CEGUI's XML parser module never frees its parser when a handler throws (a
 * layout naming a window type no scheme registered). The parsers that module
 * creates come from here; what one holds is reached from it, so the leak check
 * lets that go with it, while what a handler allocates is not and is still
 * reported. A parser anyone else creates (our own code) is expat's own, its
 * loss reported as usual. */
void *ExpatParserOwnMalloc(size_t size) {
    void *block = malloc(size);
    return block;
}

static const XML_Memory_Handling_Suite kParserOwnMemory = {
    ExpatParserOwnMalloc, realloc, free};

static int FromCeguiParserModule(const void *address) {
    Dl_info caller;
    return dladdr(address, &caller) && caller.dli_fname &&
           strstr(caller.dli_fname, "/libCEGUIExpatParser");
}

typedef XML_Parser (*ParserCreateFn)(const XML_Char *);
typedef XML_Parser (*ParserCreateNSFn)(const XML_Char *, XML_Char);

XML_Parser XML_ParserCreate(const XML_Char *encoding) {
    if (FromCeguiParserModule(__builtin_return_address(0)))
        return XML_ParserCreate_MM(encoding, &kParserOwnMemory, NULL);
    static ParserCreateFn real;
    if (!real)
        real = (ParserCreateFn)dlsym(RTLD_NEXT, "XML_ParserCreate");
    return real(encoding);
}

XML_Parser XML_ParserCreateNS(const XML_Char *encoding, XML_Char separator) {
    if (FromCeguiParserModule(__builtin_return_address(0))) {
        const XML_Char text[2] = {separator, 0};
        return XML_ParserCreate_MM(encoding, &kParserOwnMemory, text);
    }
    static ParserCreateNSFn real;
    if (!real)
        real = (ParserCreateNSFn)dlsym(RTLD_NEXT, "XML_ParserCreateNS");
    return real(encoding, separator);
}

/* SDL2's X11 event handling asks for a window's parent on ConfigureNotify and
 * never frees the children list it gets. The list handed to SDL is a copy made
 * here; a list anyone else asks for is libX11's own, checked as usual. */
Window *SdlQueryTreeChildren(const Window *children, unsigned int count) {
    Window *copy = malloc(count * sizeof *copy);
    if (copy)
        memcpy(copy, children, count * sizeof *copy);
    return copy;
}

typedef Status (*QueryTreeFn)(Display *, Window, Window *, Window *, Window **,
                              unsigned int *);

Status XQueryTree(Display *display, Window window, Window *root, Window *parent,
                  Window **children, unsigned int *count) {
    static QueryTreeFn real;
    if (!real)
        real = (QueryTreeFn)dlsym(RTLD_NEXT, "XQueryTree");
    Status done = real(display, window, root, parent, children, count);
    Dl_info caller;
    if (done && *children && dladdr(__builtin_return_address(0), &caller) &&
        caller.dli_fname && strstr(caller.dli_fname, "/libSDL2")) {
        Window *copy = SdlQueryTreeChildren(*children, *count);
        if (copy) {
            XFree(*children);
            *children = copy;
        }
    }
    return done;
}
