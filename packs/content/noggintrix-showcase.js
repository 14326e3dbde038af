// Built-in pack "default": a tour of every question type for a general audience.
'use strict';

module.exports = {
  id: 'default',
  folder: 'noggintrix-showcase',
  meta: {
    name: 'Noggintrix Showcase',
    description: 'A taste of everything Noggintrix can do: general knowledge, a picture round, a music round, science and nature, then history and geography.',
    author: 'Noggintrix Team',
    category: 'General Knowledge',
    difficulty: 'Mixed',
    audience: 'Ages 12+',
    tags: ['general knowledge', 'picture round', 'music round', 'science', 'history'],
    theme: 'noggintrix-classic',
  },
  rounds: [
    // Round 1: general knowledge warm-up.
    [
      { type: 'text', category: 'Geography', question: 'What is the capital city of Australia?', answer: 'Canberra' },
      { type: 'text', category: 'Art', question: 'Which Italian artist painted the Mona Lisa?', answer: 'Leonardo da Vinci' },
      { type: 'mc', category: 'Chemistry', question: 'What is the chemical symbol for gold?', answer: 'B', options: { A: 'Ag', B: 'Au', C: 'Gd', D: 'Go' } },
      { type: 'text', category: 'Food & Drink', question: 'Guacamole is made mainly from which fruit?', answer: 'Avocado' },
      { type: 'text', category: 'Sport', question: 'How many players does each team have on the pitch in a game of football (soccer)?', answer: '11' },
      { type: 'mc', category: 'History', question: 'In which year did the Titanic sink?', answer: 'C', options: { A: '1905', B: '1909', C: '1912', D: '1918' } },
      { type: 'text', category: 'Geography', question: 'What is the largest ocean on Earth?', answer: 'The Pacific Ocean' },
      { type: 'mc', category: 'Space', question: 'Which planet is known as the Red Planet?', answer: 'D', options: { A: 'Venus', B: 'Jupiter', C: 'Mercury', D: 'Mars' } },
      { type: 'text', category: 'Film', question: 'Which 1939 film follows Dorothy and her dog Toto along the Yellow Brick Road?', answer: 'The Wizard of Oz' },
      { type: 'mc', category: 'Art & Literature', question: 'Who wrote the play "Romeo and Juliet"?', answer: 'A', options: { A: 'William Shakespeare', B: 'Christopher Marlowe', C: 'Charles Dickens', D: 'Oscar Wilde' } },
    ],
    // Round 2: picture round.
    [
      { type: 'image', category: 'Flags of the World', question: "Which country's flag is this?", answer: 'Japan', picture: 'flag-japan', slug: 'flag' },
      { type: 'image', category: 'World Landmarks', question: 'Name this famous landmark.', answer: 'The Eiffel Tower (Paris)', picture: 'eiffel-tower', slug: 'landmark' },
      { type: 'mc', category: 'World Landmarks', question: 'In which city would you find the Colosseum?', answer: 'B', options: { A: 'Athens', B: 'Rome', C: 'Istanbul', D: 'Naples' } },
      { type: 'image', category: 'Space', question: 'Which planet of our solar system is shown here?', answer: 'Saturn', picture: 'saturn', slug: 'planet' },
      { type: 'image', category: 'Science & Maths', question: 'How many triangles of any size can you count in this picture?', answer: '10', picture: 'triangle-count', slug: 'triangles' },
      { type: 'mc', category: 'Geography', question: 'The ancient rock-cut city of Petra is in which country?', answer: 'C', options: { A: 'Egypt', B: 'Lebanon', C: 'Jordan', D: 'Syria' } },
      { type: 'image', category: 'Art & Design', question: 'Mix these two paint colours together. What colour do you get?', answer: 'Green', picture: 'paint-mixing', slug: 'paint' },
      { type: 'image', category: 'Science & Maths', question: 'What time does this clock show?', answer: 'Quarter to four (3:45)', picture: 'clock-quarter-to-four', slug: 'clock' },
      { type: 'image', category: 'Ancient History', question: 'Name these ancient monuments.', answer: 'The Pyramids of Giza (Egypt)', picture: 'pyramids', slug: 'monument' },
      { type: 'mc', category: 'Geography', question: 'Which river flows through the centre of Paris?', answer: 'A', options: { A: 'The Seine', B: 'The Loire', C: 'The Rhône', D: 'The Thames' } },
    ],
    // Round 3: music round.
    [
      { type: 'music', category: 'Classical Music', question: 'This famous four-note opening begins a symphony. Who composed it?', answer: 'Ludwig van Beethoven (Symphony No. 5)', clip: 'beethoven-fifth', slug: 'symphony' },
      { type: 'text', category: 'Music', question: 'How many lines make up a standard musical staff (stave)?', answer: '5' },
      { type: 'music', category: 'Classical Music', question: 'Name this piece of classical music, or its Norwegian composer.', answer: 'In the Hall of the Mountain King, by Edvard Grieg', clip: 'mountain-king', slug: 'classical' },
      { type: 'music', category: 'Audio Puzzle', question: 'This message is being sent in Morse code. What does it spell?', answer: 'SOS', clip: 'morse-sos', slug: 'morse' },
      { type: 'text', category: 'Music', question: 'How many keys does a standard modern piano have?', answer: '88' },
      { type: 'music', category: 'Songs', question: 'This melody is shared by several well-known children\'s songs. Name one of them.', answer: 'Twinkle, Twinkle, Little Star (also the Alphabet Song and Baa, Baa, Black Sheep)', clip: 'twinkle-melody', slug: 'melody' },
      { type: 'text', category: 'Music', question: 'Which is the largest bowed string instrument in a symphony orchestra?', answer: 'The double bass' },
      { type: 'music', category: 'Classical Music', question: 'Which composer wrote this serenade in 1787?', answer: 'Wolfgang Amadeus Mozart (Eine kleine Nachtmusik)', clip: 'mozart-serenade', slug: 'serenade' },
      { type: 'music', category: 'Audio Puzzle', question: 'Count the strikes of the clock. What time is it?', answer: "Nine o'clock", clip: 'clock-nine', slug: 'chimes' },
      { type: 'text', category: 'Music', question: 'Which Italian musical term means "very loud"?', answer: 'Fortissimo' },
    ],
    // Round 4: science and nature.
    [
      { type: 'text', category: 'Science', question: 'Which gas do plants take in from the air to make their food by photosynthesis?', answer: 'Carbon dioxide' },
      { type: 'text', category: 'Biology', question: 'How many bones are there in the typical adult human skeleton?', answer: '206' },
      { type: 'mc', category: 'Chemistry', question: 'Which element has the atomic number 1?', answer: 'C', options: { A: 'Helium', B: 'Oxygen', C: 'Hydrogen', D: 'Carbon' } },
      { type: 'text', category: 'Nature', question: 'What is the largest animal living on Earth today?', answer: 'The blue whale' },
      { type: 'text', category: 'Physics', question: 'At sea level, at what temperature in degrees Celsius does pure water boil?', answer: '100 °C' },
      { type: 'mc', category: 'Space', question: 'Roughly how long does light from the Sun take to reach the Earth?', answer: 'B', options: { A: '8 seconds', B: '8 minutes', C: '8 hours', D: '8 days' } },
      { type: 'text', category: 'Animals', question: 'What is a baby kangaroo called?', answer: 'A joey' },
      { type: 'text', category: 'Science', question: 'Which mineral sits at 10, the very top of the Mohs scale of hardness?', answer: 'Diamond' },
      { type: 'mc', category: 'Biology', question: 'Which organ of the human body produces insulin?', answer: 'D', options: { A: 'The liver', B: 'The kidneys', C: 'The spleen', D: 'The pancreas' } },
      { type: 'text', category: 'Space', question: 'Which planet is closest to the Sun?', answer: 'Mercury' },
    ],
    // Round 5: history and geography.
    [
      { type: 'text', category: 'History', question: 'Who was the first person to walk on the Moon, in July 1969?', answer: 'Neil Armstrong' },
      { type: 'text', category: 'Geography', question: 'What is the longest river in South America?', answer: 'The Amazon' },
      { type: 'text', category: 'History', question: 'In which year did the Berlin Wall fall?', answer: '1989' },
      { type: 'mc', category: 'Ancient History', question: 'Which civilisation built the mountain citadel of Machu Picchu?', answer: 'C', options: { A: 'The Aztecs', B: 'The Maya', C: 'The Inca', D: 'The Olmecs' } },
      { type: 'text', category: 'Geography', question: 'Mount Kilimanjaro is in which country?', answer: 'Tanzania' },
      { type: 'text', category: 'History', question: 'Which ship carried the Pilgrims from England to North America in 1620?', answer: 'The Mayflower' },
      { type: 'text', category: 'Geography', question: 'What is the capital city of Canada?', answer: 'Ottawa' },
      { type: 'mc', category: 'Geography', question: 'Which of these South American countries is landlocked?', answer: 'A', options: { A: 'Bolivia', B: 'Chile', C: 'Peru', D: 'Colombia' } },
      { type: 'text', category: 'Empires', question: 'Which empire was ruled from Constantinople until the city fell in 1453?', answer: 'The Byzantine Empire (Eastern Roman Empire)' },
      { type: 'text', category: 'Geography', question: 'The Strait of Gibraltar separates Europe from which continent?', answer: 'Africa' },
    ],
  ],
};
