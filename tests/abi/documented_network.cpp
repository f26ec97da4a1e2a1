#include "DocumentedGame.h"
int main(int argc, char** argv) { documented::Game g("documented_network", argc, argv); return g.Finish(); }
