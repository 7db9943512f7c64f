// A library without a version record.
extern "C" int QuorinTestAnswer() { return 42; }
