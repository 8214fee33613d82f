// Placeholder entry point until the terminal front end lands.
int main() { return 0; }
