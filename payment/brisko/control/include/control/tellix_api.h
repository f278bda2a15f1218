#pragma once
/* The plain-C surface of brisko.so: registration, one control per page,
 * calls by name or id, its picture and the browser's safety questions. Texts
 * are GBK. Results are the codes a browser's host expects (0 success). */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TELLIX_API __attribute__((visibility("default")))

typedef struct tellixSite {
    void* context;
    /* Sends the page to the URL; flags 12: no cache read or write. */
    void (*navigate)(void* context, const char* url, int flags);
    /* Asks for a paint: the host calls tellixDraw on its own thread. */
    void (*invalidate)(void* context);
} tellixSite;

typedef struct tellixControl tellixControl;

#define TELLIX_INVOKE_METHOD 1
#define TELLIX_INVOKE_GET 2
#define TELLIX_INVOKE_PUT 4
#define TELLIX_WIDTH 325
#define TELLIX_HEIGHT 180

TELLIX_API long DllRegisterServer(void);
TELLIX_API long DllUnregisterServer(void);

/* The control of that CLSID or ProgID; NULL for any other class. */
TELLIX_API tellixControl* tellixCreate(const char* clsid, const tellixSite* site);
TELLIX_API long tellixGetIDsOfNames(const char* name, int* dispid);
/* The result text goes to result (cap bytes, terminated); *needed gets its
 * whole length plus one. */
TELLIX_API long tellixInvoke(tellixControl* c, int dispid, int kind, const char* const* args, int argc,
                             char* result, int cap, int* needed);
/* Paints into a 32-bit buffer (0xAARRGGBB) of width x height, rows stride bytes apart. */
TELLIX_API long tellixDraw(tellixControl* c, uint32_t* pixels, int width, int height, int stride);
/* The dispatch map as JSON; the length plus one, written when it fits. */
TELLIX_API int tellixGetTypeInfo(char* out, int cap);
TELLIX_API long tellixGetInterfaceSafetyOptions(tellixControl* c, const char* iid, uint32_t* supported,
                                                uint32_t* enabled);
TELLIX_API long tellixSetInterfaceSafetyOptions(tellixControl* c, const char* iid, uint32_t mask,
                                                uint32_t options);
TELLIX_API void tellixClose(tellixControl* c);
TELLIX_API void tellixDestroy(tellixControl* c);

#ifdef __cplusplus
}
#endif
