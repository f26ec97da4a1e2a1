#include "DocumentedGame.h"
int main(int argc, char** argv) { documented::Game g("documented_media", argc, argv); return g.Finish(); }
