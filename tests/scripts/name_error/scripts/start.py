import core
print("before the error")
undefined_name
