# Input filter of the reference (Doxyfile): the headers are commented with plain
# // lines, which Doxygen does not read. This turns them into its own forms as
# the header is read, so the headers themselves stay as they are:
#   the opening comment block  -> the file's description, in the module's group
#                                 (the folder's name, defined in modules.dox);
#                                 "\file" replaces the #pragma once behind it
#   // on a line of its own    -> /// (documents what follows)
#   code // comment            -> code ///< comment (documents that member)
#   } // namespace ...         -> the comment dropped
# Everything else is kept, line for line, so warnings name the header's own lines.
# In the comment text, "--" is kept as two dashes (Markdown would make a dash of it).
function dashes(text,    at, rest) {
    at = index(text, "//")
    if (at == 0)
        return text
    rest = substr(text, at)
    gsub(/--/, "\\--", rest)
    return substr(text, 1, at - 1) rest
}
BEGIN { opening = 1 }
FNR == 1 {
    n = split(FILENAME, parts, "/")
    group = parts[n - 1]
}
{
    line = $0
    if (opening) {
        if (line ~ /^\/\//) {
            sub(/^\/\/+/, "///", line)
            line = dashes(line)
            if (FNR == 1)
                line = line " \\ingroup " group
            print line
            next
        }
        opening = 0
        # The block documents the file: "\file" takes the place of the include
        # guard (which Doxygen has no use for), so the lines keep their numbers.
        if (FNR > 1 && line ~ /^#pragma once/) {
            print "/// \\file"
            next
        }
        if (FNR > 1)
            print "/// \\file"
    }
    if (line ~ /^[ \t]*\/\//) {
        sub(/\/\/+/, "///", line)
        line = dashes(line)
    } else if (line ~ /^[ \t]*}[ \t;]*\/\//) {
        sub(/[ \t]*\/\/.*$/, "", line)
    } else if (line ~ /[;,{][ \t]*\/\/[^\/]/ && line !~ /"[^"]*\/\/[^"]*"/) {
        sub(/\/\/[ ]?/, "///< ", line)
        line = dashes(line)
    }
    print line
}
