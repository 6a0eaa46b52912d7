// maze.h: random mazes carved as a tree of passages, and their drawing on the window.
#pragma once

void init_maze();
void generate_maze();
void carve_passage(int column, int row);
void draw_maze();
