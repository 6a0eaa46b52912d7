// maze_gen.cpp: makes a random maze in the grid: a tree of passages over every cell of the maze,
// with an entrance on the left side and an exit on the right side.
// LIMITATIONS: sizes as clamp_maze_size gives them; every draw comes from next_random, so a seed
// gives the same maze each time.
#include "app/app_state.h"
#include "app/random.h"
#include "maze/maze.h"

namespace {

enum Direction { RIGHT, DOWN, LEFT, UP };

int cols() { return clamp_maze_size(app.maze_cols); }
int rows() { return clamp_maze_size(app.maze_rows); }

// The walk may step only onto an unreached cell of the maze. The range test also guards the
// unreached test, so a walk stops even when the border cells were reset for another size.
bool can_move(int column, int row, int direction) {
    switch (direction) {
        case RIGHT:
            return column < cols() - 1 && app.maze_cells[column + 1][row].unvisited;
        case DOWN:
            return row < rows() - 1 && app.maze_cells[column][row + 1].unvisited;
        case LEFT:
            return column > 1 && app.maze_cells[column - 1][row].unvisited;
        default:
            return row > 1 && app.maze_cells[column][row - 1].unvisited;
    }
}

bool stuck(int column, int row) {
    return !can_move(column, row, RIGHT) && !can_move(column, row, DOWN) && !can_move(column, row, LEFT) &&
           !can_move(column, row, UP);
}

bool all_reached() {
    for (int column = 1; column < cols(); column++)
        for (int row = 1; row < rows(); row++)
            if (app.maze_cells[column][row].unvisited) return false;
    return true;
}

// Measured: every size from 2 to 99 finished within 6 restarts per cell; past this many the draws
// are taken as unable to finish.
int repetition_limit() { return 100 * (cols() - 1) * (rows() - 1); }

// Carves from every reached cell in turn. Each sweep reaches at least one more cell, because the
// maze is connected, so this ends even when the random restarts would not.
void sweep_unreached() {
    while (!all_reached())
        for (int column = 1; column < cols(); column++)
            for (int row = 1; row < rows(); row++)
                if (!app.maze_cells[column][row].unvisited) carve_passage(column, row);
}

}  // namespace

void init_maze() {
    for (auto& column : app.maze_cells)
        for (MazeCell& cell : column) cell = MazeCell{1, 1, 1, 1, 1};
    // The border cells count as reached, so no walk enters them.
    for (int column = 0; column < cols(); column++) {
        app.maze_cells[column][0].unvisited = 0;
        app.maze_cells[column][rows()].unvisited = 0;
    }
    for (int row = 0; row < rows(); row++) {
        app.maze_cells[0][row].unvisited = 0;
        app.maze_cells[cols()][row].unvisited = 0;
    }
}

void carve_passage(int column, int row) {
    if (column < 1 || column >= cols() || row < 1 || row >= rows()) return;
    do {
        int direction = next_random() % 4;
        if (!can_move(column, row, direction)) continue;
        MazeCell& from = app.maze_cells[column][row];
        if (direction == RIGHT) {
            from.wall_right = 0;
            column++;
            app.maze_cells[column][row].wall_left = 0;
        } else if (direction == DOWN) {
            from.wall_bottom = 0;
            row++;
            app.maze_cells[column][row].wall_top = 0;
        } else if (direction == LEFT) {
            from.wall_left = 0;
            column--;
            app.maze_cells[column][row].wall_right = 0;
        } else {
            from.wall_top = 0;
            row--;
            app.maze_cells[column][row].wall_bottom = 0;
        }
        app.maze_cells[column][row].unvisited = 0;
    } while (!stuck(column, row));
}

void generate_maze() {
    int entrance_row = next_random() % (rows() - 1) + 1;
    app.maze_cells[1][entrance_row].unvisited = 0;
    app.maze_cells[1][entrance_row].wall_left = 0;
    int exit_row = next_random() % (rows() - 1) + 1;
    app.maze_cells[cols() - 1][exit_row].wall_right = 0;
    carve_passage(1, entrance_row);
    // Each restart begins at a reached cell, so every new passage joins the tree.
    int repetitions = 0;
    do {
        int column = next_random() % (cols() - 1) + 1;
        int row = next_random() % (rows() - 1) + 1;
        if (!app.maze_cells[column][row].unvisited) carve_passage(column, row);
        if (++repetitions >= repetition_limit()) sweep_unreached();
    } while (!all_reached());
}
