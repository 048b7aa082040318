// A shared library that exports nothing: installed under a system library's name, it stands for that
// library present but unusable.
