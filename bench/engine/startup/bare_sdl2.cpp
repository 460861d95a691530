// The reference for the start-up benchmark: a bare SDL2 program that opens a window the way the
// engine does, draws one frame and quits. It marks the same points on QUIZ_TRACE_FD as the game.
//   bare_sdl2 WIDTH HEIGHT
#include <SDL.h>

#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const int w = argc > 2 ? std::atoi(argv[1]) : 1080;
    const int h = argc > 2 ? std::atoi(argv[2]) : 1920;
    const char* fdText = std::getenv("QUIZ_TRACE_FD");
    const int fd = fdText ? std::atoi(fdText) : -1;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 0x0B, 0x25, 0x45, 0xFF);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (fd > 2) {
        const char marks[2] = {'F', 'Q'};
        if (::write(fd, marks, 2) != 2) return 1;
        ::close(fd);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
