// A library that imports from module_test_callee: one function it only calls (a call
// slot), one it calls and takes the address of, and a data object.
extern "C" {

int QuorinTestCallee(int value);
int QuorinTestCalleeDouble(int value);
extern int QuorinTestCalleeData;

int QuorinTestCallThrough(int value) { return QuorinTestCallee(value); }

int QuorinTestCallDouble(int value) { return QuorinTestCalleeDouble(value); }

void* QuorinTestCalleeAddress() { return reinterpret_cast<void*>(&QuorinTestCallee); }

int* QuorinTestCalleeDataAddress() { return &QuorinTestCalleeData; }
}
