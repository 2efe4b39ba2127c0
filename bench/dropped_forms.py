"""The lines of bench/dropped_forms.sh: standard input's words, each
followed by what the form named as the argument adds."""
import sys

form = sys.argv[1]
for number, line in enumerate(sys.stdin.read().splitlines(), 1):
    print(line)
    if form == "elided":
        print("l'" + line)
    elif form == "multi" and number % 2 == 0:
        print("le " + line)
    elif form == "abbrev" and number % 5 == 0:
        print(line[:3] + ".")
