int Greet(const char* message);

int main() { return Greet("from a shared library"); }
