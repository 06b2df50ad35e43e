// Tamsel's entry. The duplicator's start-up comes here; until it does, the
// program starts and ends at once with exit code 0.
int main() { return 0; }
