// QuorinLink: the desktop companion of the flowmeters and flow controllers.
#include "app/program_entry.h"

int main(int argc, char** argv) { return QuorinLinkMain(argc, argv); }
