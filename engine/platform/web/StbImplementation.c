/* The stb libraries' code for the browser build, from Debian's stb headers
   (the desktop links Debian's compiled libstb). SDL2_mixer's own changed
   copy of stb_vorbis goes by other names (scripts/web-deps). */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#include <stb_vorbis.h>
