// A library whose functions and data another test library imports.
extern "C" {

int QuorinTestCalleeData = 7;

int QuorinTestCallee(int value) { return value + 1; }

int QuorinTestCalleeDouble(int value) { return value * 2; }
}
