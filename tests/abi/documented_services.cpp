#include "DocumentedGame.h"
int main(int argc, char** argv) { documented::Game g("documented_services", argc, argv); return g.Finish(); }
