// The program that the signature test's fixtures are made of: its bytes are
// signed and checked, never run.
int main()
{
    return 0;
}
