; by hand
[setup]
appname = "A ""B"""
defaultdirname={pf}\A{{x}
[files]
source: a.jpg ; destdir: {app}\sample ; FLAGS: IsReadMe
