// Builds the real services and hands over to the run driver.
int main() { return 0; }
