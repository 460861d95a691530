// Loads every picture given on the command line the way the game does (SDL2_image, whose SVG
// support is nanosvg) and lays them out on one PNG contact sheet, so art can be checked by eye.
// Prints one line per file: index, natural size, share of non-transparent pixels. A file that
// fails to load, or draws nothing at all, is reported and makes the exit status 1.
//
//   c++ -O2 tools/svg-sheet.cpp -o /tmp/svg-sheet $(pkg-config --cflags --libs SDL2_image sdl2)
//   /tmp/svg-sheet sheet.png CELL COLUMNS [--light] files...
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s OUT.png CELL COLUMNS [--light] FILES...\n", argv[0]);
        return 2;
    }
    const char* out = argv[1];
    const int cell = std::atoi(argv[2]);
    const int cols = std::atoi(argv[3]);
    int first = 4;
    bool light = false;
    if (std::strcmp(argv[first], "--light") == 0) {
        light = true;
        ++first;
    }
    const int count = argc - first;
    if (cell <= 0 || cols <= 0 || count <= 0) return 2;
    const int rows = (count + cols - 1) / cols;
    const int pad = 8;

    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * (cell + pad) + pad, rows * (cell + pad) + pad, 32,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return 1;
    // Dark blue like the game's ground, or a light grey to judge dark art.
    SDL_FillRect(sheet, nullptr,
                 light ? SDL_MapRGB(sheet->format, 0xDD, 0xDD, 0xDD) : SDL_MapRGB(sheet->format, 0x0B, 0x25, 0x45));
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const char* path = argv[first + i];
        SDL_Surface* raw = IMG_Load(path);
        if (!raw) {
            std::printf("%3d FAIL %s: %s\n", i, path, IMG_GetError());
            ++failures;
            continue;
        }
        SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        long opaque = 0;
        const auto* px = static_cast<const Uint8*>(img->pixels);
        for (int y = 0; y < img->h; ++y)
            for (int x = 0; x < img->w; ++x)
                if (px[y * img->pitch + x * 4 + 3] > 16) ++opaque;
        const double share = (img->w > 0 && img->h > 0) ? double(opaque) / (img->w * img->h) : 0.0;
        std::printf("%3d %4dx%-4d %5.1f%% %s\n", i, img->w, img->h, share * 100.0, path);
        if (opaque == 0) ++failures;
        // Fit into the cell keeping the aspect ratio; never enlarge past real size.
        double s = double(cell) / (img->w > img->h ? img->w : img->h);
        if (s > 1.0) s = 1.0;
        SDL_Rect dst{pad + (i % cols) * (cell + pad), pad + (i / cols) * (cell + pad), int(img->w * s),
                     int(img->h * s)};
        dst.x += (cell - dst.w) / 2;
        dst.y += (cell - dst.h) / 2;
        SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
        SDL_BlitScaled(img, nullptr, sheet, &dst);
        SDL_FreeSurface(img);
    }
    if (IMG_SavePNG(sheet, out) != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", out, IMG_GetError());
        return 1;
    }
    SDL_FreeSurface(sheet);
    return failures ? 1 : 0;
}
