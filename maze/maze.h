// maze.h: random mazes carved as a tree of passages, and their drawing on the window.
// LIMITATIONS: maze_cols and maze_rows are used as 2..MAZE_GRID-1 (other values are clamped), so the
// maze and its border always fit the grid.
#pragma once

#include "app/app_state.h"

void init_maze();
void generate_maze();
void carve_passage(int column, int row);
void draw_maze();

// A size below 2 leaves no cell and no remainder to draw; above MAZE_GRID-1 the border leaves the grid.
inline int clamp_maze_size(int size) { return size < 2 ? 2 : size > MAZE_GRID - 1 ? MAZE_GRID - 1 : size; }
