// Built-in pack "abc": a friendly quiz that children and grown-ups can play together.
'use strict';

module.exports = {
  id: 'abc',
  folder: 'family-fun',
  meta: {
    name: 'Family Fun Quiz',
    description: 'A bright, friendly quiz for all ages: animals, picture puzzles, sounds and songs, food and everyday science, and a trip around the world and into favourite stories.',
    author: 'Noggintrix Team',
    category: 'Family',
    difficulty: 'Easy',
    audience: 'All Ages',
    tags: ['family', 'kids', 'animals', 'puzzles', 'songs'],
    theme: 'neon-stage',
  },
  rounds: [
    // Round 1: animals.
    [
      { type: 'text', category: 'Animals', question: 'What is the tallest animal in the world?', answer: 'The giraffe' },
      { type: 'text', category: 'Animals', question: 'How many legs does an insect have?', answer: '6' },
      { type: 'mc', category: 'Animals', question: 'Which of these animals is a mammal?', answer: 'B', options: { A: 'Shark', B: 'Dolphin', C: 'Salmon', D: 'Octopus' } },
      { type: 'text', category: 'Animals', question: 'What does a caterpillar turn into when it grows up?', answer: 'A butterfly (or a moth)' },
      { type: 'text', category: 'Animals', question: 'What is a group of lions called?', answer: 'A pride' },
      { type: 'text', category: 'Wildlife', question: 'Which black-and-white bear from China eats mostly bamboo?', answer: 'The giant panda' },
      { type: 'mc', category: 'Animals', question: 'What is a baby frog called?', answer: 'C', options: { A: 'A cub', B: 'A kid', C: 'A tadpole', D: 'A chick' } },
      { type: 'text', category: 'Animals', question: 'Which big bird cannot fly but is the fastest runner of all birds?', answer: 'The ostrich' },
      { type: 'mc', category: 'Nature', question: 'What do honeybees make in their hives?', answer: 'A', options: { A: 'Honey', B: 'Silk', C: 'Milk', D: 'Wool' } },
      { type: 'text', category: 'Animals', question: 'How many arms does an octopus have?', answer: '8' },
    ],
    // Round 2: picture puzzles.
    [
      { type: 'image', category: 'Space', question: 'How many stars can you count in this night sky?', answer: '9', picture: 'star-count', slug: 'stars' },
      { type: 'image', category: 'Art & Shapes', question: 'What is the name of this shape?', answer: 'An octagon (it has 8 sides)', picture: 'octagon', slug: 'shape' },
      { type: 'text', category: 'Art', question: 'What colour do you get when you mix red paint and white paint?', answer: 'Pink' },
      { type: 'image', category: 'Science of Colour', question: 'One colour is missing from this rainbow. Which one?', answer: 'Green', picture: 'rainbow-missing', slug: 'rainbow' },
      { type: 'mc', category: 'Art & Shapes', question: 'Which of these shapes has no corners?', answer: 'D', options: { A: 'A square', B: 'A triangle', C: 'A star', D: 'A circle' } },
      { type: 'image', category: 'Nature', question: 'How many legs does this creepy-crawly have?', answer: '8', picture: 'spider', slug: 'spider' },
      { type: 'image', category: 'Science & Maths', question: 'What time does this clock show?', answer: "3 o'clock", picture: 'clock-three', slug: 'clock' },
      { type: 'text', category: 'Science & Maths', question: 'How many minutes are there in one hour?', answer: '60' },
      { type: 'image', category: 'Art & Patterns', question: 'What comes next in this pattern?', answer: 'A blue square', picture: 'pattern-next', slug: 'pattern' },
      { type: 'mc', category: 'Science & Maths', question: 'Which number comes next: 2, 4, 6, 8, ...?', answer: 'B', options: { A: '9', B: '10', C: '12', D: '16' } },
    ],
    // Round 3: sounds and songs.
    [
      { type: 'music', category: 'Music', question: 'Listen carefully. How many times does the bell ring?', answer: '4', clip: 'bell-four', slug: 'bell' },
      { type: 'text', category: 'Music', question: 'Which musical instrument has black and white keys?', answer: 'The piano (or keyboard)' },
      { type: 'music', category: 'Songs', question: 'Name this nursery rhyme.', answer: 'Mary Had a Little Lamb', clip: 'mary-lamb', slug: 'nursery-rhyme' },
      { type: 'text', category: 'Animal Sounds', question: "Which farm animal says 'oink'?", answer: 'A pig' },
      { type: 'mc', category: 'Music', question: 'How many strings does a violin have?', answer: 'A', options: { A: '4', B: '5', C: '6', D: '12' } },
      { type: 'music', category: 'Music', question: 'Listen to these notes. Are they going up or going down?', answer: 'Going down', clip: 'scale-down', slug: 'scale' },
      { type: 'text', category: 'Music', question: 'What do we call a group of people who sing together?', answer: 'A choir' },
      { type: 'music', category: 'Songs', question: 'Name this festive song.', answer: 'Jingle Bells', clip: 'jingle-bells', slug: 'song' },
      { type: 'mc', category: 'Animal Sounds', question: "Which animal makes a sound called a 'neigh'?", answer: 'C', options: { A: 'A cow', B: 'A sheep', C: 'A horse', D: 'A duck' } },
      { type: 'text', category: 'Music', question: 'How many people sing or play in a duet?', answer: 'Two' },
    ],
    // Round 4: food and everyday science.
    [
      { type: 'text', category: 'Food', question: 'Raisins are dried versions of which fruit?', answer: 'Grapes' },
      { type: 'text', category: 'Food', question: 'In which country was pizza first made?', answer: 'Italy' },
      { type: 'mc', category: 'Food', question: 'Which of these is a vegetable?', answer: 'B', options: { A: 'An apple', B: 'A carrot', C: 'A banana', D: 'A cherry' } },
      { type: 'text', category: 'Science', question: 'What do we call water when it freezes solid?', answer: 'Ice' },
      { type: 'text', category: 'Science', question: 'What is the name of the force that pulls things down towards the ground?', answer: 'Gravity' },
      { type: 'mc', category: 'Space', question: 'What is the name of the star at the centre of our solar system?', answer: 'D', options: { A: 'The Moon', B: 'Mars', C: 'The North Star', D: 'The Sun' } },
      { type: 'text', category: 'Food', question: 'Popcorn is made by heating the kernels of which plant?', answer: 'Corn (maize)' },
      { type: 'text', category: 'Science', question: 'How many colours are traditionally counted in a rainbow?', answer: '7' },
      { type: 'mc', category: 'Science', question: 'Which of these would a magnet pick up?', answer: 'C', options: { A: 'A wooden spoon', B: 'A rubber band', C: 'A steel paper clip', D: 'A plastic cup' } },
      { type: 'text', category: 'Food & Drink', question: 'Which drink do we get from cows?', answer: 'Milk' },
    ],
    // Round 5: around the world and favourite stories.
    [
      { type: 'text', category: 'Geography', question: 'What is the capital city of France?', answer: 'Paris' },
      { type: 'text', category: 'World', question: 'On which continent do kangaroos live in the wild?', answer: 'Australia' },
      { type: 'text', category: 'Geography', question: 'Which is the largest continent?', answer: 'Asia' },
      { type: 'mc', category: 'Geography', question: 'Which country is shaped like a boot?', answer: 'B', options: { A: 'Spain', B: 'Italy', C: 'Greece', D: 'France' } },
      { type: 'text', category: 'Space', question: 'Which is the biggest planet in our solar system?', answer: 'Jupiter' },
      { type: 'text', category: 'Film & Stories', question: "In the fairy tale, who climbs a beanstalk up to a giant's castle?", answer: 'Jack' },
      { type: 'text', category: 'Film & Stories', question: 'What does Cinderella leave behind when she runs from the ball?', answer: 'A glass slipper' },
      { type: 'mc', category: 'Film & Stories', question: 'How many dwarfs does Snow White meet in the fairy tale?', answer: 'C', options: { A: 'Five', B: 'Six', C: 'Seven', D: 'Nine' } },
      { type: 'text', category: 'History', question: 'Which ancient people built the pyramids of Giza?', answer: 'The ancient Egyptians' },
      { type: 'text', category: 'Geography', question: 'In which country would you find the Great Wall?', answer: 'China' },
    ],
  ],
};
