int Greet();

int main() { return Greet(); }
