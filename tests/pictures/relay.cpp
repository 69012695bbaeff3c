// An empty library that links the pictures, standing between the tests and them as the window
// library stands between the program and them: the resources must still be registered in an
// executable that links them only through another static library.
