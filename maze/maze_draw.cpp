// maze_draw.cpp: draws the maze in the grid as green one-pixel walls straight onto the window.
// LIMITATIONS: draws over what is there (the caller clears the window first); nothing goes to the
// back buffer, so a repaint must draw the maze again.
#include "app/app_state.h"
#include "maze/maze.h"

namespace {

constexpr Colour GRID_COLOUR = make_colour(0, 0, 0);
constexpr Colour WALL_COLOUR = make_colour(0, 255, 0);

// Each line with its own pen; the end point itself stays unpainted.
void draw_line(PlatSurface* surface, int x0, int y0, int x1, int y1, Colour colour) {
    const int points[4] = {x0, y0, x1, y1};
    plat_polyline(surface, points, 2, colour, 1);
}

// walls_only false: every side of every cell, which wipes the wall places of the current size.
void draw_pass(PlatSurface* surface, bool walls_only, Colour colour) {
    int cols = clamp_maze_size(app.maze_cols), rows = clamp_maze_size(app.maze_rows);
    int cell_size = app.client_height / (rows + 4);
    if (cell_size < 0) cell_size = 0;
    int maze_left = (app.client_width - cell_size * cols) / 2;
    int maze_top = 2 * cell_size;
    for (int column = 1; column < cols; column++) {
        for (int row = 1; row < rows; row++) {
            const MazeCell& cell = app.maze_cells[column][row];
            int x0 = maze_left + column * cell_size, y0 = maze_top + row * cell_size;
            int x1 = x0 + cell_size, y1 = y0 + cell_size;
            if (!walls_only || cell.wall_top) draw_line(surface, x0, y0, x1, y0, colour);
            if (!walls_only || cell.wall_bottom) draw_line(surface, x0, y1, x1, y1, colour);
            if (!walls_only || cell.wall_left) draw_line(surface, x0, y0, x0, y1, colour);
            if (!walls_only || cell.wall_right) draw_line(surface, x1, y0, x1, y1, colour);
        }
    }
}

}  // namespace

void draw_maze() {
    if (!app.main_window) return;
    PlatSurface* surface = plat_get_window_surface(app.main_window);
    draw_pass(surface, false, GRID_COLOUR);
    draw_pass(surface, true, WALL_COLOUR);
    plat_release_window_surface(app.main_window, surface);
}
